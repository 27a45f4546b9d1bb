#include "app/DisplayStart.h"
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {
struct HeldMessage {
    QtMsgType type;
    QByteArray category, file, function;
    int line;
    QString text;
};
std::vector<HeldMessage> held;

QString noDisplayLine() {
    QString why;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        why = QStringLiteral("DISPLAY and WAYLAND_DISPLAY are not set");
    else if (!held.empty())
        why = held.front().text.trimmed();  // Qt's first word on it: "could not connect to display :1"
    return QStringLiteral("quillmoor: no display to open a window on") +
           (why.isEmpty() ? QString() : QStringLiteral(" (") + why + u')') + u'\n';
}

// Installed while Qt starts. Qt's failure to find a display is its only fatal message there.
void holdBack(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const QByteArray line = noDisplayLine().toLocal8Bit();
        (void)!::write(STDERR_FILENO, line.constData(), size_t(line.size()));
        ::_exit(1);  // nothing to tidy: nothing has been made yet
    }
    held.push_back({type, context.category, context.file, context.function, context.line, text});
}
}  // namespace

namespace DisplayStart {
std::unique_ptr<QApplication> open(int& argc, char** argv) {
    const QtMessageHandler previous = qInstallMessageHandler(holdBack);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(m.file.isNull() ? nullptr : m.file.constData(), m.line,
                                         m.function.isNull() ? nullptr : m.function.constData(),
                                         m.category.isNull() ? nullptr : m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
    held.clear();
    return app;
}
}  // namespace DisplayStart
