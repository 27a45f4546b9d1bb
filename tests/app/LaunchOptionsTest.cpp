#include "app/LaunchOptions.h"
#include <QDir>
#include <gtest/gtest.h>

namespace {
QStringList line(std::initializer_list<const char*> words) {
    QStringList args{QStringLiteral("quillmoor")};
    for (const char* w : words) args << QString::fromUtf8(w);
    return args;
}
}  // namespace

TEST(LaunchOptions, SizeValues) {
    struct Case { const char* value; std::optional<QSizeF> size; };
    const Case cases[] = {
        {"1200x800", QSizeF(1200, 800)}, {"1200", std::nullopt},
        {"1200x800x600", std::nullopt},  {"1200xx800", QSizeF(1200, 800)},
        {"1200X800", std::nullopt},      {"1200xabcx800", QSizeF(1200, 800)},
        {"1382.4x864", QSizeF(1382.4, 864)}, {"infx800", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto options = LaunchOptions::parse(line({"--size", c.value}));
        EXPECT_EQ(options.size, c.size) << c.value;
    }
}

TEST(LaunchOptions, SwitchesTakeTheNextArgumentWhateverItLooksLike) {
    const QString cwd = QDir::currentPath();
    EXPECT_FALSE(LaunchOptions::parse(line({"--open"})).folder);
    const auto swallowed = LaunchOptions::parse(line({"--open", "--view", "full"}));
    EXPECT_EQ(swallowed.folder, QDir::cleanPath(cwd + "/--view"));
    EXPECT_EQ(swallowed.view, ViewMode::grid);
    EXPECT_EQ(LaunchOptions::parse(line({"--view", "Full"})).view, ViewMode::grid);
    EXPECT_EQ(LaunchOptions::parse(line({"--view", "full"})).view, ViewMode::full);
    EXPECT_EQ(LaunchOptions::parse(line({"--open", "/a", "--open", "b"})).folder,
              QDir::cleanPath(cwd + "/b"));
    // The program path is never read as a switch.
    EXPECT_FALSE(LaunchOptions::parse({QStringLiteral("--open"), QStringLiteral("x")}).folder);
}

TEST(LaunchOptions, AutomationSwitchesAreMatchedExactly) {
    const auto automated = [](std::initializer_list<const char*> words) { return LaunchOptions::parse(line(words)).automated; };
    EXPECT_TRUE(automated({"--size", "1200x800"}));
    EXPECT_TRUE(automated({"--import-preview"}));
    EXPECT_TRUE(automated({"--open"}));  // present without its value
    EXPECT_FALSE(automated({"--demo"}));
    EXPECT_FALSE(automated({"--open=/x", "--Size"}));
    EXPECT_TRUE(LaunchOptions::parse(line({"--uitest"})).runsUITest());
    EXPECT_FALSE(LaunchOptions::parse(line({"--uitest", "--rename-preview"})).runsUITest());
}

TEST(LaunchOptions, ModesThatRunInsteadOfTheApplication) {
    const QString cwd = QDir::currentPath();
    const auto modes = [](std::initializer_list<const char*> words) { return LaunchOptions::parse(line(words)).testModes; };
    EXPECT_TRUE(modes({"--selftest"}).selftest);
    EXPECT_FALSE(modes({"--selftests"}).selftest);

    const auto full = modes({"--expect-new", "4", "--import-test", "card", "main", "backup", "extra", "--eject"});
    ASSERT_TRUE(full.importTest);
    EXPECT_EQ(full.importTest->places, (QStringList{"card", "main", "backup"}));
    EXPECT_EQ(full.importTest->expectNew, 4);
    EXPECT_TRUE(full.importTest->eject);
    // The three words after the switch are the places, whatever they look like; a count
    // that does not read as a number is none.
    const auto taken = modes({"--import-test", "card", "main", "--expect-new", "x"});
    ASSERT_TRUE(taken.importTest);
    EXPECT_EQ(taken.importTest->places, (QStringList{"card", "main", "--expect-new"}));
    EXPECT_EQ(taken.importTest->expectNew, std::nullopt);
    EXPECT_FALSE(taken.importTest->eject);
    // Too few places still asks for the import test, which then prints its usage.
    EXPECT_EQ(modes({"--import-test", "card", "main"}).importTest->places, (QStringList{"card", "main"}));

    EXPECT_EQ(modes({"--bench", "shots"}).benchFolder, QDir::cleanPath(cwd + "/shots"));
    EXPECT_EQ(modes({"--bench"}).benchFolder, std::nullopt);  // no folder: the application starts
    EXPECT_FALSE(modes({"--open", "x"}).selftest || modes({"--open", "x"}).importTest || modes({"--open", "x"}).benchFolder);
}
