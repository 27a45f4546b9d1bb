/*
 * Holds the command line's switches as data: each entry joins a name and its help line to a small
 * function that writes to the options being read, and some entries add a test for the value. Test
 * and writer call the same parsing helper, so a value that passed the one is read the same way by
 * the other. The writers that use `v[0]` do not check the count, except for the optional stage, so
 * the caller must gather the values an entry asks for and run its test before applying it. The
 * "--import-test" group collects in the shared Reading, which the caller copies into the options
 * at the end.
 */
#include "app/LaunchSwitches.h"
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cmath>
#include <vector>

namespace {
using LaunchSwitches::Reading;
using LaunchSwitches::Switch;
using LaunchSwitches::Values;

// A relative folder is taken from the current directory.
QString absolute(const QString& path) { return QDir::cleanPath(QDir::current().absoluteFilePath(path)); }

// "1200x800": two numbers split at a lower-case x, empty pieces and pieces that are not
// numbers dropped; anything else gives none.
std::optional<QSizeF> sizeOf(const QString& value) {
    // "1200x800x" gives 1200 and 800, as the empty last piece is dropped, and is read as a size;
    // "1200x800x600" gives three numbers and therefore none.
    QList<double> numbers;
    for (const QString& piece : value.split(QLatin1Char('x'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double n = piece.toDouble(&ok);  // C locale: a full stop is the decimal sign
        if (ok && std::isfinite(n)) numbers.append(n);
    }
    if (numbers.size() != 2) return std::nullopt;
    return QSizeF(numbers[0], numbers[1]);
}

bool takesSize(const QString& value) {
    // Zero and negative numbers parse as a size and are turned down only here: "0x800" has its two
    // numbers but fails on the width.
    const auto size = sizeOf(value);
    return size && size->width() > 0 && size->height() > 0;
}

// A whole number of photos, none or more.
std::optional<int> countOf(const QString& value) {
    bool ok = false;
    // toInt returns 0 when it fails, on text, a fraction or a number too large for an int. Testing
    // `ok` first keeps that 0 from passing as a count.
    const int n = value.toInt(&ok);
    return ok && n >= 0 ? std::optional<int>(n) : std::nullopt;
}

// The folder an argument names, made absolute: a path, or a "file:" address of this
// computer (percent-encoded, as the desktop gives it). None for anything else, also a
// file or a folder that does not exist.
std::optional<QString> folderOf(const QString& value) {
    QString path = value;
    if (value.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        // A '#' or '?' left unencoded would cut the path short: such an address is refused.
        const QUrl url(value);
        if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty() || url.hasQuery() || url.hasFragment())
            return std::nullopt;
        path = url.toLocalFile();
    }
    // Made absolute, an empty path would become the current directory and pass as a folder, so it
    // is refused first.
    if (path.isEmpty()) return std::nullopt;
    path = absolute(path);
    // isDir follows symbolic links, so a link to a folder counts as one.
    if (!QFileInfo(path).isDir()) return std::nullopt;
    return path;
}

// Short names that keep each table row on a line or two. A row that leaves out its last member has
// a null `takes`, so its values go unchecked.
constexpr Values none = Values::none, one = Values::one, optional = Values::optional, three = Values::three;

// clang-format off
const Switch table[] = {
    {"--help", "-h", "", none, false, "print this list of switches and exit",
     [](Reading& r, const QStringList&) { r.options.answer = LaunchOptions::Answer::help; }},
    {"--version", nullptr, "", none, false, "print the program’s version and exit",
     [](Reading& r, const QStringList&) { r.options.answer = LaunchOptions::Answer::version; }},
    {"--open", nullptr, "<folder>", one, true, "open this folder in the first window",
     [](Reading& r, const QStringList& v) { r.options.folder = absolute(v[0]); }},
    {"--view", nullptr, "full", one, true, "start on the second photo in the full view",
     [](Reading& r, const QStringList&) { r.options.view = ViewMode::full; },
     [](const QString& v) { return v == QLatin1String("full"); }},
    {"--size", nullptr, "<width>x<height>", one, true, "the content size of browser windows, such as 1200x800",
     [](Reading& r, const QStringList& v) { r.options.size = sizeOf(v[0]); }, takesSize},
    {"--demo", nullptr, "", none, false, "leave the home folder out of the sidebar’s Locations",
     [](Reading& r, const QStringList&) { r.options.demo = true; }},
    {"--selftest", nullptr, "", none, false, "check the program end to end in a temporary folder, then exit",
     [](Reading& r, const QStringList&) { r.options.testModes.selftest = true; }},
    {"--import-test", nullptr, "<card> <main> <backup>", three, false, "import a mounted card into two folders and check every copy, then exit",
     [](Reading& r, const QStringList& v) { r.importTest = true; r.importCard.places = v; }},
    {"--expect-new", nullptr, "<count>", one, false, "with --import-test: how many photos must be new",
     [](Reading& r, const QStringList& v) { r.importCard.expectNew = countOf(v[0]); },
     [](const QString& v) { return countOf(v).has_value(); }},
    {"--eject", nullptr, "", none, false, "with --import-test: eject the card after the checks",
     [](Reading& r, const QStringList&) { r.importCard.eject = true; }},
    {"--bench", nullptr, "<folder>", one, false, "time reading and decoding every photo of a folder, then exit",
     [](Reading& r, const QStringList& v) { r.options.testModes.benchFolder = absolute(v[0]); }},
    {"--update-test", nullptr, "", none, true, "run one cycle of the software updater with no window",
     [](Reading& r, const QStringList&) { r.options.updateTest = true; }},
    {"--uitest", nullptr, "", none, true, "with --open: drive the browser through its UI test (it changes the folder)",
     [](Reading& r, const QStringList&) { r.options.uiTest = true; }},
    {"--rename-preview", nullptr, "", none, false, "with --uitest: show the rename sheet instead",
     [](Reading& r, const QStringList&) { r.options.renamePreview = true; }},
    {"--debug-layout", nullptr, "", none, true, "print the window’s geometry after 6 seconds",
     [](Reading& r, const QStringList&) { r.options.debugLayout = true; }},
    {"--settings-preview", nullptr, "", none, true, "open the Settings window alone",
     [](Reading& r, const QStringList&) { r.options.settingsPreview = true; }},
    {"--feedback-preview", nullptr, "", none, true, "open the feedback form alone",
     [](Reading& r, const QStringList&) { r.options.feedbackPreview = true; }},
    {"--import-preview", nullptr, "[stage]", optional, true, "open the import window alone; stage: ready (the default), importing or any other word",
     [](Reading& r, const QStringList& v) { r.options.importPreview = true; if (!v.isEmpty()) r.options.importPreviewOptions.stage = v[0]; }},
    {"--source", nullptr, "<folder>", one, false, "with --import-preview: the card or folder to import from",
     [](Reading& r, const QStringList& v) { r.options.importPreviewOptions.source = absolute(v[0]); }},
    {"--no-card", nullptr, "", none, false, "with --import-preview: start with no card",
     [](Reading& r, const QStringList&) { r.options.importPreviewOptions.noCard = true; }},
    {"--main", nullptr, "<folder>", one, false, "with --import-preview: the main folder (else the temporary folder)",
     [](Reading& r, const QStringList& v) { r.options.importPreviewOptions.main = absolute(v[0]); }},
    {"--backup", nullptr, "<folder>", one, false, "with --import-preview: the backup folder",
     [](Reading& r, const QStringList& v) { r.options.importPreviewOptions.backup = absolute(v[0]); }},
    {"--folder", nullptr, "<name>", one, false, "with --import-preview: the name of the import’s folder",
     [](Reading& r, const QStringList& v) { r.options.importPreviewOptions.folder = v[0]; }},
    // Qt's own switches, which Qt reads itself: "-session" is added by the desktop's session
    // manager when it starts the program again at login; the others choose the display and look.
    {"-session", nullptr, "<id>", one, false, nullptr, [](Reading&, const QStringList&) {}},
    {"-platform", nullptr, "<name>", one, false, nullptr, [](Reading&, const QStringList&) {}},
    {"-display", nullptr, "<name>", one, false, nullptr, [](Reading&, const QStringList&) {}},
    {"-style", nullptr, "<name>", one, false, nullptr, [](Reading&, const QStringList&) {}},
    {"-reverse", nullptr, "", none, false, nullptr, [](Reading&, const QStringList&) {}},
};

// Kept apart from the table, where find would match its empty name to an empty argument. The
// folder is looked up on disk twice, once by the test and once by the writer; should it vanish in
// between, the option stays unset.
const Switch cardOrFolder =
    {"", nullptr, "<folder>", one, false, "a camera card to import from, or a folder to open (a path or a file: address)",
     [](Reading& r, const QStringList& v) { r.options.cardOrFolder = folderOf(v[0]); },
     [](const QString& v) { return folderOf(v).has_value(); }};
// clang-format on

QString heading(const Switch& s) {
    // The entry for help gives "-h, --help". The folder argument, whose name is empty, gives just
    // "<folder>", with no space in front, because empty parts are not added to the list.
    QStringList words;
    if (s.shortName) words << QString::fromUtf8(s.shortName) + u',';
    if (*s.name) words << QString::fromUtf8(s.name);
    if (*s.value) words << QString::fromUtf8(s.value);
    return words.join(u' ');
}
}  // namespace

namespace LaunchSwitches {
// The span refers to the table itself, which lives as long as the program, so the span and the
// pointers find returns stay valid throughout.
std::span<const Switch> all() { return table; }

const Switch& folderArgument() { return cardOrFolder; }

const Switch* find(const QString& argument) {
    // The whole argument is compared, case included: "--Open" and "--open=x" find nothing. The
    // short name is tested for null first because most entries have none.
    for (const Switch& s : table)
        if (argument == QLatin1String(s.name) || (s.shortName && argument == QLatin1String(s.shortName))) return &s;
    return nullptr;
}

// The size test makes a lone "-" a value. A negative number counts as a switch, so "--expect-new
// -5" leaves the first switch without its count.
bool looksLikeSwitch(const QString& argument) { return argument.size() > 1 && argument.startsWith(u'-'); }

QString helpText() {
    // The entries are gathered before any text is made, since the column width depends on all of
    // them. Those with a null help line stay out of the list, though find still knows them.
    std::vector<const Switch*> listed;
    for (const Switch& s : table)
        if (s.help) listed.push_back(&s);
    // The folder argument is not in the table, so it is added by hand, as the last line.
    listed.push_back(&cardOrFolder);
    qsizetype width = 0;
    for (const Switch* s : listed) width = std::max(width, heading(*s).size());
    QString text = QStringLiteral("Usage: quillmoor [switch …] [folder]\n"
                                  "Browses and tags a shoot, and imports camera cards with every copy checked.\n\n");
    // The longest heading, "--import-test <card> <main> <backup>", has 36 characters. Each heading
    // is padded to 38 after an indent of two, so the descriptions line up after 40 characters.
    for (const Switch* s : listed)
        text += QStringLiteral("  ") + heading(*s).leftJustified(width + 2) + QString::fromUtf8(s->help) + u'\n';
    return text;
}
}  // namespace LaunchSwitches
