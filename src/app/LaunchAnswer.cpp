/*
 * Turns the parsed launch options into printed text and an exit status, or into no status when the
 * program should go on.
 */
#include "app/LaunchAnswer.h"
#include "app/LaunchSwitches.h"
#include "platform/update/ProgramVersion.h"

namespace {
int print(std::FILE* to, const QString& text, int status) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
    return status;
}
}  // namespace

namespace LaunchAnswer {
QString versionLine() {
    const QString display = ProgramVersion::display(), build = ProgramVersion::build();
    // Display "1.2" with build "1.2.7" gives "Quillmoor 1.2 (build 1.2.7)"; equal values leave the
    // brackets out.
    return QStringLiteral("Quillmoor ") + display +
           (build == display ? QString() : QStringLiteral(" (build ") + build + u')');
}

std::optional<int> give(const LaunchOptions& options, std::FILE* out, std::FILE* err) {
    using Answer = LaunchOptions::Answer;
    switch (options.answer) {
    case Answer::run: return std::nullopt;
    case Answer::help: return print(out, LaunchSwitches::helpText(), 0);
    case Answer::version: return print(out, versionLine() + u'\n', 0);
    case Answer::refused: return print(err, QStringLiteral("quillmoor: ") + options.problem + QStringLiteral("; see --help\n"), 2);
    }
    // Reached only by a value outside the enumeration, since each case above returns.
    return std::nullopt;
}
}  // namespace LaunchAnswer
