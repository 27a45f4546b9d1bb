/*
 * Checks Prefs, the typed settings, together with the SettingsStore that keeps them in a JSON
 * file. Tests often put a raw value into the store and then read it through Prefs, which shows
 * that unusable values give a default and that a change in the store is seen by the same Prefs
 * object. Others go the opposite way, setting through Prefs and looking at the store or counting
 * the changed signal. The last test closes a store and opens its file again.
 */
#include "library/Prefs.h"
#include "platform/SettingsStore.h"
#include "TestFolder.h"
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {
// The order of the members matters: store needs the path from dir, and it is destroyed before the
// folder is.
struct Fixture {
    TestFolder dir;
    SettingsStore store{dir.file("prefs.json")};
};
}  // namespace

TEST(Prefs, DefaultTagColours) {
    Fixture f;
    Prefs prefs(f.store);
    const char* expected[] = {"Blue", "Red", "Yellow", "Pink", "Green", "Orange", "Purple", "Teal", "Grey"};
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(prefs.colour(n)->name, expected[n - 1]);
    // Tags run from 1 to 9; a number outside that range gives an empty result and not a default
    // colour.
    EXPECT_FALSE(prefs.colour(0));
    EXPECT_FALSE(prefs.colour(10));
    EXPECT_EQ(prefs.labelMap().count("white"), 0u);
}

TEST(Prefs, StoredTagColoursMatchPaletteOrFallBack) {
    Fixture f;
    // "red" matches the palette without regard to case and comes back as "Red". "Magenta" is not
    // in the palette, so tag 4 keeps its default, Pink.
    f.store.setValue("tagColours", QJsonObject{{"1", "red"}, {"4", "Magenta"}});
    Prefs prefs(f.store);
    EXPECT_EQ(*prefs.colour(1), (NamedColour{"Red", 0xEF4444}));
    EXPECT_EQ(prefs.colour(4)->name, "Pink");
    // Reading does not write the corrected spelling back to the store.
    EXPECT_EQ(f.store.value("tagColours").toObject().value("1").toString(), "red");

    Fixture g;
    g.store.setValue("tagColours", QJsonObject{{"1", "Red"}, {"2", 5}});
    Prefs mixed(g.store);
    EXPECT_EQ(mixed.colour(1)->name, "Blue");  // one non-text value voids the table
}

TEST(Prefs, SetColourWritesAllAndNotifiesOnce) {
    Fixture f;
    Prefs prefs(f.store);
    QSignalSpy spy(&prefs, &Prefs::changed);
    prefs.setColour(Palette::all()[1], 1);
    EXPECT_EQ(spy.count(), 1);
    // Changing one tag stores all nine, so the table no longer depends on the defaults.
    EXPECT_EQ(f.store.value("tagColours").toObject().size(), 9);
    const auto map = prefs.labelMap();
    // Red is now the colour of tag 1 and also still the default of tag 2. For a shared colour the
    // lower number wins.
    EXPECT_EQ(map.at("red"), 1);
    EXPECT_EQ(map.count("blue"), 0u);
    // The last folder is stored without the changed signal, so the count stays at 1.
    prefs.setLastFolder(QString("/tmp"));
    EXPECT_EQ(spy.count(), 1);
}

TEST(Prefs, TypedReadsAndDefaults) {
    Fixture f;
    Prefs prefs(f.store);
    EXPECT_TRUE(prefs.sortAscending());
    f.store.setValue("sortAscending", "no");
    EXPECT_TRUE(prefs.sortAscending());  // mistyped reads as default
    prefs.setSortAscending(false);
    EXPECT_FALSE(prefs.sortAscending());
    EXPECT_FALSE(prefs.showTimings());
    EXPECT_EQ(prefs.sortKey(), SortKey::capture);
    f.store.setValue("sortKey", "Name");
    // "Name" differs in case from the exact key text, so the default applies.
    EXPECT_EQ(prefs.sortKey(), SortKey::capture);
    EXPECT_EQ(prefs.thumbSize(), 170);
    f.store.setValue("thumbSize", 1000);
    // Too large a number is limited to 320 and not replaced by the default 170.
    EXPECT_EQ(prefs.thumbSize(), 320);
    EXPECT_EQ(prefs.renameTemplate(), "{filenamebase}");
    EXPECT_EQ(prefs.renameSequence(), "0001");
    EXPECT_FALSE(prefs.importMain());
    prefs.setImportMain(QString("/photos"));
    EXPECT_EQ(prefs.importMain(), QString("/photos"));
    prefs.setImportMain(std::nullopt);
    // Setting nullopt removes the key instead of storing an empty value.
    EXPECT_FALSE(f.store.contains("importMain"));
}

TEST(Prefs, FavouritesAndEditor) {
    Fixture f;
    Prefs prefs(f.store);
    // The defaults leave out the desktop's folders that do not exist.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    ASSERT_TRUE(QDir().mkpath(pictures));
    // rmdir removes only an empty folder; if Downloads holds files, the assertion below stops the
    // test.
    QDir().rmdir(downloads);
    ASSERT_FALSE(QFileInfo::exists(downloads));
    EXPECT_TRUE(prefs.favourites().contains(pictures));
    EXPECT_FALSE(prefs.favourites().contains(downloads));
    f.store.setValue("favourites", QJsonArray());
    // A stored empty list is a choice and must not bring the defaults back.
    EXPECT_TRUE(prefs.favourites().isEmpty());
    f.store.setValue("editorApp", "/nonexistent/editor.desktop");
    // A stored editor whose file does not exist reads as none, though its key stays until it is
    // cleared below.
    EXPECT_FALSE(prefs.editorApp());
    QSignalSpy spy(&prefs, &Prefs::changed);
    prefs.setEditorApp(std::nullopt);
    EXPECT_FALSE(f.store.contains("editorApp"));
    EXPECT_EQ(spy.count(), 1);
}

TEST(SettingsStore, RoundTripKeepsTypes) {
    TestFolder dir;
    {
        // The inner scope ends the first store before the second opens the same file, so the
        // values below come from disk.
        SettingsStore store(dir.file("d.json"));
        store.setValue("b", true);
        store.setValue("n", 2.5);
        store.setValue("s", "text");
        store.setValue("l", QJsonArray{"a", "b"});
        store.setValue("m", QJsonObject{{"k", "v"}});
    }
    SettingsStore again(dir.file("d.json"));
    EXPECT_TRUE(again.value("b").isBool());
    EXPECT_EQ(again.value("n").toDouble(), 2.5);
    EXPECT_EQ(again.value("s").toString(), "text");
    EXPECT_EQ(again.value("l").toArray().size(), 2);
    EXPECT_EQ(again.value("m").toObject().value("k").toString(), "v");
    EXPECT_TRUE(again.value("absent").isUndefined());
}
