/*
 * Looks each import preview switch up on its own in the argument list, so their order does not
 * matter; the three folders are resolved against the current directory, while the stage and the
 * folder name are kept as typed.
 */
#include "app/ImportPreviewSwitches.h"
#include <QDir>

namespace {
std::optional<QString> valueOf(const QStringList& arguments, const QString& name) {
    const qsizetype at = arguments.indexOf(name);
    // The size test comes before the element is read, so a switch that ends the command line has
    // no value instead of reading past the list.
    if (at < 0 || at + 1 >= arguments.size() || arguments[at + 1].startsWith(QLatin1String("--")))
        return std::nullopt;
    return arguments[at + 1];
}

std::optional<QString> pathOf(const QStringList& arguments, const QString& name) {
    const auto value = valueOf(arguments, name);
    if (!value) return std::nullopt;
    return QDir::cleanPath(QDir::current().absoluteFilePath(*value));
}
}  // namespace

namespace ImportPreviewSwitches {
ImportPreviewOptions parse(const QStringList& arguments) {
    ImportPreviewOptions o;
    if (auto stage = valueOf(arguments, QStringLiteral("--import-preview"))) o.stage = *stage;
    o.noCard = arguments.contains(QStringLiteral("--no-card"));
    o.source = pathOf(arguments, QStringLiteral("--source"));
    o.main = pathOf(arguments, QStringLiteral("--main"));
    o.backup = pathOf(arguments, QStringLiteral("--backup"));
    o.folder = valueOf(arguments, QStringLiteral("--folder"));
    return o;
}
}  // namespace ImportPreviewSwitches
