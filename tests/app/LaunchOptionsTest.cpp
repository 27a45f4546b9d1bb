/*
 * Checks how a whole command line is turned into one options value: whether the run goes on, is
 * answered with help or the version, or is refused with a message, and what the switches set. Most
 * tests walk a table, parse each row from scratch and trace its arguments, so a failure names the
 * row. Paths are compared in absolute, cleaned form, so the expected values are built from the
 * current folder, which the last test changes and puts back.
 */
#include "app/LaunchOptions.h"
#include "TestFolder.h"
#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
// Puts the program's name first, because parse is given the whole argument list with the name
// included. The words are read as UTF-8, which keeps the é in folder names intact.
QStringList line(std::initializer_list<const char*> words) {
    QStringList args{QStringLiteral("quillmoor")};
    for (const char* w : words) args << QString::fromUtf8(w);
    return args;
}
}  // namespace

// A size is two numbers split at a lower-case x, pieces that are no number dropped; a value
// that gives no size, or a side that is not above nought, is refused.
TEST(LaunchOptions, SizeValues) {
    struct Case { const char* value; std::optional<QSizeF> size; };
    // "1200xx800" splits into "1200", "" and "800"; the blank piece is dropped and two numbers are
    // left. "1200x800x600" leaves three, and "1200X800" has no lower-case x to split at, so
    // neither gives a size.
    const Case cases[] = {
        {"1200x800", QSizeF(1200, 800)}, {"1200", std::nullopt},
        {"1200x800x600", std::nullopt},  {"1200xx800", QSizeF(1200, 800)},
        {"1200X800", std::nullopt},      {"1200xabcx800", QSizeF(1200, 800)},
        {"1382.4x864", QSizeF(1382.4, 864)}, {"infx800", std::nullopt},
        {"big", std::nullopt},           {"0x800", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto options = LaunchOptions::parse(line({"--size", c.value}));
        EXPECT_EQ(options.size, c.size);
        // A size that cannot be read ends the run; it does not fall back to a default, so an unset
        // size and a refusal go together here.
        EXPECT_EQ(options.answer, c.size ? LaunchOptions::Answer::run : LaunchOptions::Answer::refused);
    }
}

TEST(LaunchOptions, ImportPreviewSwitches) {
    const QString cwd = QDir::currentPath();
    // The last row puts --folder before --import-preview: the preview's switches count wherever
    // they stand on the line.
    const struct {
        QStringList args;
        QString stage;
        bool starts;
        double slow;
        std::optional<QString> source, main, folder;
        bool noCard;
    } cases[] = {
        {{"--import-preview"}, "ready", false, 0, {}, {}, {}, false},
        {{"--import-preview", "importing", "--source", "card"}, "importing", true, 2.5, cwd + "/card", {}, {}, false},
        {{"--import-preview", "go", "--main", "/m/./x"}, "go", true, 0, {}, QString("/m/x"), {}, false},
        {{"--import-preview", "--source", "/c"}, "ready", false, 0, QString("/c"), {}, {}, false},
        {{"--folder", "Shoot", "--import-preview", "--no-card"}, "ready", false, 0, {}, {}, QString("Shoot"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto options = LaunchOptions::parse(QStringList{"quillmoor"} + c.args);
        // A refused line leaves nothing worth comparing, so the test stops at the first one.
        ASSERT_EQ(options.answer, LaunchOptions::Answer::run);
        EXPECT_TRUE(options.importPreview);
        const ImportPreviewOptions& o = options.importPreviewOptions;
        EXPECT_EQ(o.stage, c.stage);
        EXPECT_EQ(o.startsByItself(), c.starts);
        EXPECT_EQ(o.slowSeconds(), c.slow);
        EXPECT_EQ(o.source, c.source);
        EXPECT_EQ(o.main, c.main);
        EXPECT_EQ(o.folder, c.folder);
        EXPECT_EQ(o.noCard, c.noCard);
    }
}

// Help, the version and every command line that cannot be read end the run before it
// starts; the first of them on the line decides.
TEST(LaunchOptions, CommandLinesAnsweredBeforeAnyWindow) {
    using A = LaunchOptions::Answer;
    // Rows with two faults or two answers fix the order: "--opne --help" is refused while "--open
    // /p --help --opne" gives help. A word beginning with a dash is not taken as a value here, so
    // "--expect-new -1" reports a missing count ("needs"), while "abc" reports a wrong one
    // ("takes"). --import-test wants three places, and a switch after two of them does not fill
    // the third.
    const struct {
        QStringList args;
        A answer;
        QString problem;
    } cases[] = {
        {{"--help"}, A::help, {}},
        {{"-h"}, A::help, {}},
        {{"--open", "/p", "--help", "--opne"}, A::help, {}},
        {{"--version"}, A::version, {}},
        {{"--opne"}, A::refused, "unknown switch “--opne”"},
        {{"--opne", "--help"}, A::refused, "unknown switch “--opne”"},
        {{"--open=/p"}, A::refused, "unknown switch “--open=/p”"},
        {{"-platform", "offscreen"}, A::run, {}},  // Qt's own, read by Qt
        {{"-platform"}, A::refused, "-platform needs <name>"},
        {{"-nograb"}, A::refused, "unknown switch “-nograb”"},
        {{"--Size", "10x10"}, A::refused, "unknown switch “--Size”"},
        {{"photos"}, A::refused, "“photos” is not a folder"},
        {{"--open", "/p", "/q"}, A::refused, "“/q” is not a folder"},
        {{"/", "/"}, A::refused, "unexpected argument “/”"},  // one folder at most
        {{"file://server/photos"}, A::refused, "“file://server/photos” is not a folder"},
        {{"gphoto2://[usb:001,005]/"}, A::refused, "“gphoto2://[usb:001,005]/” is not a folder"},
        // A folder where the run opens none of the usual windows would go unused.
        {{"--selftest", "/"}, A::refused, "unexpected argument “/”"},
        {{"/", "--import-preview"}, A::refused, "unexpected argument “/”"},
        {{"--bench", "/", "/"}, A::refused, "unexpected argument “/”"},
        // A value a switch does not take is refused as a missing one is, naming it.
        {{"--expect-new", "abc"}, A::refused, "--expect-new takes <count>, not “abc”"},
        {{"--expect-new", "2.5"}, A::refused, "--expect-new takes <count>, not “2.5”"},
        {{"--import-test", "c", "m", "b", "--expect-new", "x"}, A::refused, "--expect-new takes <count>, not “x”"},
        {{"--expect-new", "-1"}, A::refused, "--expect-new needs <count>"},
        {{"--size", "big"}, A::refused, "--size takes <width>x<height>, not “big”"},
        {{"--view", "grid"}, A::refused, "--view takes full, not “grid”"},
        {{"--view", "Full"}, A::refused, "--view takes full, not “Full”"},
        {{"--view", "full", "--view", "x", "--help"}, A::refused, "--view takes full, not “x”"},
        {{"--open"}, A::refused, "--open needs <folder>"},
        {{"--open", "--view", "full"}, A::refused, "--open needs <folder>"},
        {{"--open", "-h"}, A::refused, "--open needs <folder>"},
        {{"--size"}, A::refused, "--size needs <width>x<height>"},
        {{"--bench"}, A::refused, "--bench needs <folder>"},
        {{"--import-test", "card", "main"}, A::refused, "--import-test needs <card> <main> <backup>"},
        {{"--import-test", "card", "main", "--eject"}, A::refused, "--import-test needs <card> <main> <backup>"},
        {{"--import-preview", "--source"}, A::refused, "--source needs <folder>"},
        {{"--open", "/p", "--size", "1200x800", "--view", "full", "--debug-layout", "--demo"}, A::run, {}},
        {{"-session", "10abc"}, A::run, {}},  // from the session manager, for Qt
        {{}, A::run, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto options = LaunchOptions::parse(QStringList{"quillmoor"} + c.args);
        EXPECT_EQ(options.answer, c.answer);
        // The message is compared for the rows that run or show help too, where it has to be
        // empty.
        EXPECT_EQ(options.problem, c.problem);
    }
}

TEST(LaunchOptions, AutomationSwitchesAreMatchedExactly) {
    // Looks at the flag alone and not at the answer, so a refused line can be asked about as well.
    const auto automated = [](std::initializer_list<const char*> words) { return LaunchOptions::parse(line(words)).automated; };
    EXPECT_TRUE(automated({"--size", "1200x800"}));
    EXPECT_TRUE(automated({"--import-preview"}));
    EXPECT_TRUE(automated({"--debug-layout"}));
    EXPECT_FALSE(automated({"--demo"}));
    EXPECT_FALSE(automated({"--bench", "--open"}));  // refused before the second switch
    EXPECT_TRUE(LaunchOptions::parse(line({"--uitest"})).runsUITest());
    // A second preview switch beside --uitest turns the UI test off, so runsUITest depends on the
    // whole line and not on that one switch.
    EXPECT_FALSE(LaunchOptions::parse(line({"--uitest", "--rename-preview"})).runsUITest());
}

TEST(LaunchOptions, ModesThatRunInsteadOfTheApplication) {
    const QString cwd = QDir::currentPath();
    // Parses anew at each call and returns only the modes, so a misspelt switch shows up here as a
    // mode left unset.
    const auto modes = [](std::initializer_list<const char*> words) { return LaunchOptions::parse(line(words)).testModes; };
    EXPECT_TRUE(modes({"--selftest"}).selftest);
    EXPECT_FALSE(modes({"--selftests"}).selftest);

    // --expect-new comes before the --import-test it belongs to, and --eject after the three
    // places: the count has to be kept until the mode is known.
    const auto full = modes({"--expect-new", "4", "--import-test", "card", "main", "backup", "--eject"});
    ASSERT_TRUE(full.importTest);
    EXPECT_EQ(full.importTest->places, (QStringList{"card", "main", "backup"}));
    EXPECT_EQ(full.importTest->expectNew, 4);
    EXPECT_TRUE(full.importTest->eject);
    // Without a count none is checked; nought photos new is a count.
    const auto plain = modes({"--import-test", "card", "main", "backup"});
    // Stops here if the mode is unset, since the lines below reach through it.
    ASSERT_TRUE(plain.importTest);
    EXPECT_EQ(plain.importTest->expectNew, std::nullopt);
    EXPECT_FALSE(plain.importTest->eject);
    EXPECT_EQ(modes({"--import-test", "card", "main", "backup", "--expect-new", "0"}).importTest->expectNew, 0);
    // A count and --eject do not make an import test without --import-test itself.
    EXPECT_FALSE(modes({"--expect-new", "4", "--eject"}).importTest);

    // The bench folder is made absolute from the current folder, as the folders of the import
    // preview are.
    EXPECT_EQ(modes({"--bench", "shots"}).benchFolder, QDir::cleanPath(cwd + "/shots"));
    EXPECT_FALSE(modes({"--open", "x"}).selftest || modes({"--open", "x"}).importTest || modes({"--open", "x"}).benchFolder);
}

// A folder given without a switch, as the desktop's card offer gives a card's mount point:
// a path (relative ones from the current folder) or a "file:" address, percent-encoded.
// It is no automated run: it hands over to a running copy and watches cards.
TEST(LaunchOptions, FolderGivenWithoutASwitch) {
    TestFolder dir;
    // The two folder names differ only by "#1". An address cut at the '#' would therefore name a
    // folder that exists, and the wrong one would open without any error.
    const QString card = dir.mkdir("EOS DIGITAL é#1");
    dir.mkdir("EOS DIGITAL é");
    dir.write("photo.jpg");
    const QString cwd = QDir::currentPath();
    // Relative arguments are resolved from here, so "EOS DIGITAL é#1" alone finds the card. The
    // current folder belongs to the whole process, which is why the old one is kept and restored
    // at the end.
    QDir::setCurrent(dir.path());
    const struct {
        QString argument;
        std::optional<QString> folder;
    } cases[] = {
        {card, card},
        {card + "/", card},
        {"EOS DIGITAL é#1", card},
        {QString::fromUtf8(QUrl::fromLocalFile(card).toEncoded()), card},
        {"file://" + dir.file("EOS DIGITAL é"), dir.file("EOS DIGITAL é")},  // typed, not encoded
        {"file://" + card, std::nullopt},  // the '#' would cut it short
        {"FILE:" + QString::fromUtf8(QUrl::fromLocalFile(card).toEncoded()).mid(5), card},
        {"photo.jpg", std::nullopt},
        {QString::fromUtf8(QUrl::fromLocalFile(dir.file("photo.jpg")).toEncoded()), std::nullopt},
        {"file:", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        const auto options = LaunchOptions::parse({QStringLiteral("quillmoor"), c.argument});
        // A refused argument must leave the folder unset as well, so no caller can pick up a
        // half-read path.
        EXPECT_EQ(options.cardOrFolder, c.folder);
        EXPECT_EQ(options.answer, c.folder ? LaunchOptions::Answer::run : LaunchOptions::Answer::refused);
        EXPECT_FALSE(options.automated);
    }
    // The folder stands between switches: --demo takes no value, so the next word is the folder,
    // and 900x600 goes to --size and is not a second folder.
    const auto withSwitches = LaunchOptions::parse(line({"--demo", "EOS DIGITAL é#1", "--size", "900x600"}));
    EXPECT_EQ(withSwitches.cardOrFolder, card);
    EXPECT_TRUE(withSwitches.demo);
    // The checks above that use the changed folder are EXPECTs, which do not return early, so this
    // line is reached when one fails.
    QDir::setCurrent(cwd);
}
