#include "app/LaunchOptions.h"
#include <QDir>
#include <algorithm>
#include <cmath>

namespace {
const QStringList& automationSwitches() {
    static const QStringList switches{
        QStringLiteral("--open"),          QStringLiteral("--view"),
        QStringLiteral("--size"),          QStringLiteral("--uitest"),
        QStringLiteral("--debug-layout"),  QStringLiteral("--update-test"),
        QStringLiteral("--settings-preview"), QStringLiteral("--feedback-preview"),
        QStringLiteral("--import-preview")};
    return switches;
}

TestModes::Request readTestModes(const QStringList& arguments) {
    TestModes::Request request;
    request.selftest = arguments.contains(QStringLiteral("--selftest"));
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--import-test")); at >= 0) {
        ImportCardTest::Args args;
        args.places = arguments.mid(at + 1, 3);
        if (const qsizetype e = arguments.indexOf(QStringLiteral("--expect-new")); e >= 0 && e + 1 < arguments.size()) {
            bool ok = false;
            const int n = arguments[e + 1].toInt(&ok);
            if (ok) args.expectNew = n;
        }
        args.eject = arguments.contains(QStringLiteral("--eject"));
        request.importTest = args;
    }
    // A relative folder is taken from the current directory.
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--bench")); at >= 0 && at + 1 < arguments.size())
        request.benchFolder = QDir::cleanPath(QDir::current().absoluteFilePath(arguments[at + 1]));
    return request;
}
}  // namespace

LaunchOptions LaunchOptions::parse(const QStringList& arguments) {
    LaunchOptions options;
    options.testModes = readTestModes(arguments);
    const auto has = [&arguments](const char* name) { return arguments.contains(QLatin1String(name)); };
    options.uiTest = has("--uitest");
    options.renamePreview = has("--rename-preview");
    options.debugLayout = has("--debug-layout");
    options.demo = has("--demo");
    options.updateTest = has("--update-test");
    options.importPreview = has("--import-preview");
    options.feedbackPreview = has("--feedback-preview");
    options.settingsPreview = has("--settings-preview");
    options.automated = std::any_of(automationSwitches().begin(), automationSwitches().end(),
                                    [&arguments](const QString& s) { return arguments.contains(s); });
    qsizetype i = 1;
    while (i < arguments.size()) {
        const QString& arg = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (!hasValue) break;
        const QString& value = arguments[i + 1];
        if (arg == QLatin1String("--open")) {
            options.folder = QDir::cleanPath(QDir::current().absoluteFilePath(value));
        } else if (arg == QLatin1String("--view")) {
            options.view = value == QLatin1String("full") ? ViewMode::full : ViewMode::grid;
        } else if (arg == QLatin1String("--size")) {
            QList<double> numbers;
            for (const QString& piece : value.split(QLatin1Char('x'), Qt::SkipEmptyParts)) {
                bool ok = false;
                const double n = piece.toDouble(&ok);  // C locale: a full stop is the decimal sign
                if (ok && std::isfinite(n)) numbers.append(n);
            }
            if (numbers.size() == 2) options.size = QSizeF(numbers[0], numbers[1]);
        } else {
            ++i;
            continue;
        }
        i += 2;
    }
    return options;
}
