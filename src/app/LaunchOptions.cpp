/*
 * Reads the command line in one pass from left to right, driven by the switch table. Each argument
 * is either the folder or a switch, whose values are gathered and checked before its handler
 * writes to the options. The loop goes on while the answer is still `run`, so a refusal, or a
 * handler that sets another answer, ends it. Checks that depend on several arguments wait until
 * the loop is over.
 */
#include "app/LaunchOptions.h"
#include "app/LaunchSwitches.h"

namespace {
using LaunchSwitches::Values;

// The most values a switch may gather. `optional` shares the 1 of `one`; the two differ only when
// the value is missing, which parse decides.
qsizetype wanted(Values values) {
    switch (values) {
    case Values::none: return 0;
    case Values::three: return 3;
    default: return 1;
    }
}

void refuse(LaunchOptions& options, const QString& problem) {
    options.answer = LaunchOptions::Answer::refused;
    options.problem = problem;
}

QString unexpected(const QString& argument) { return QStringLiteral("unexpected argument “%1”").arg(argument); }

// The first value the switch does not take, refused in a line that names it.
bool refusesValue(LaunchOptions& options, const LaunchSwitches::Switch& s, const QStringList& values) {
    if (!s.takes) return false;
    for (const QString& value : values) {
        if (s.takes(value)) continue;
        // The folder argument has an empty name, so its message is worded without one.
        refuse(options, *s.name ? QStringLiteral("%1 takes %2, not “%3”").arg(QLatin1String(s.name), QString::fromUtf8(s.value), value)
                                : QStringLiteral("“%1” is not a folder").arg(value));
        return true;
    }
    return false;
}

// Runs that open none of the program's usual windows, where a folder would go unused.
bool runsInsteadOfWindows(const LaunchOptions& o) {
    const TestModes::Request& t = o.testModes;
    return t.selftest || t.importTest || t.benchFolder || o.updateTest || o.importPreview || o.settingsPreview ||
           o.feedbackPreview;
}
}  // namespace

LaunchOptions LaunchOptions::parse(const QStringList& arguments) {
    LaunchOptions options;
    LaunchSwitches::Reading reading{options};
    std::optional<QString> folderGiven;  // the folder argument as given
    qsizetype i = 1;                     // the program path is skipped
    while (i < arguments.size() && options.answer == Answer::run) {
        const QString& argument = arguments[i++];
        if (!LaunchSwitches::looksLikeSwitch(argument)) {
            // A folder: the only argument that is not a switch, given once.
            if (folderGiven) refuse(options, unexpected(argument));
            else if (!refusesValue(options, LaunchSwitches::folderArgument(), {argument}))
                LaunchSwitches::folderArgument().apply(reading, {argument});
            folderGiven = argument;
            continue;
        }
        const LaunchSwitches::Switch* s = LaunchSwitches::find(argument);
        if (!s) {
            refuse(options, QStringLiteral("unknown switch “%1”").arg(argument));
            break;
        }
        QStringList values;
        // Stops at the next switch: "--import-test a b --eject" gathers two of three values and is
        // refused below.
        while (values.size() < wanted(s->values) && i < arguments.size() && !LaunchSwitches::looksLikeSwitch(arguments[i]))
            values << arguments[i++];
        if (values.size() < wanted(s->values) && s->values != Values::optional) {
            refuse(options, QStringLiteral("%1 needs %2").arg(QLatin1String(s->name), QString::fromUtf8(s->value)));
            break;
        }
        if (refusesValue(options, *s, values)) break;
        options.automated = options.automated || s->automated;
        s->apply(reading, values);
    }
    // Copied only now, because "--expect-new" and "--eject" may stand before or after
    // "--import-test"; without that switch they have no effect.
    if (reading.importTest) options.testModes.importTest = reading.importCard;
    // `cardOrFolder` is set only in a round of the loop that also sets `folderGiven`, so the
    // dereference below has a value.
    if (options.answer == Answer::run && options.cardOrFolder && runsInsteadOfWindows(options))
        refuse(options, unexpected(*folderGiven));
    return options;
}
