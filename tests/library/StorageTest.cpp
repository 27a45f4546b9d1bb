/*
 * Exercises the string hash, the per-application cache folder and the one-time takeover of
 * settings and cache from an earlier settings domain. The migration test seeds both settings
 * stores and an old cache on disk, runs the takeover twice and reads the results back. The stores
 * are shared objects reached by reference, so a value set in one stays there for later code.
 */
#include "library/Storage.h"
#include "platform/SettingsStore.h"
#include "TestFolder.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(Storage, Fnv1a) {
    EXPECT_EQ(fnv1a(""), "cbf29ce484222325");
    EXPECT_EQ(fnv1a("a"), "af63dc4c8601ec8c");
    EXPECT_EQ(fnv1a("/p/a.jpg"), fnv1a("/p/a.jpg"));
    EXPECT_NE(fnv1a("/p/a.jpg"), fnv1a("/p/b.jpg"));
    // é as one code point (C3 A9) and as e plus a combining accent (CC 81) hash apart: the text is
    // not normalised first.
    EXPECT_NE(fnv1a(QString::fromUtf8("caf\xC3\xA9")), fnv1a(QString::fromUtf8("cafe\xCC\x81")));
}

TEST(Storage, CacheDirectoryIsMadeAndStable) {
    const QString a = appCacheDirectory("meta");
    EXPECT_TRUE(QFileInfo(a).isDir());
    EXPECT_TRUE(a.endsWith("app.quillmoor.Quillmoor/meta"));
    EXPECT_EQ(a, appCacheDirectory("meta"));
}

TEST(Migration, CopiesListedKeysOnceAndRemovesOldCache) {
    SettingsStore& now = SettingsStore::app();
    SettingsStore& earlier = SettingsStore::domain(SettingsStore::earlierDomain);
    // Already set here, so the earlier 120 must not overwrite it.
    now.setValue("thumbSize", 200);
    earlier.setValue("thumbSize", 120);
    earlier.setValue("sortKey", "name");
    earlier.setValue("editorApp", "/usr/bin/gimp");
    earlier.reload();  // as if written by the earlier product
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString oldCache = caches + "/" + SettingsStore::earlierDomain;
    QDir().mkpath(oldCache + "/thumbs");
    QFile(oldCache + "/thumbs/x.jpg").open(QIODevice::WriteOnly);

    Migration::fromWisp();
    EXPECT_EQ(now.value("sortKey").toString(), "name");
    EXPECT_EQ(now.value("thumbSize").toInt(), 200);
    EXPECT_FALSE(now.contains("editorApp"));
    EXPECT_TRUE(now.value("migratedFromWisp").toBool());
    EXPECT_FALSE(QFileInfo::exists(oldCache));

    // A new key on one side and a removed one on the other would both show up if the second run
    // copied again.
    earlier.setValue("showInfo", false);
    now.remove("sortKey");
    Migration::fromWisp();  // second launch: nothing more
    EXPECT_FALSE(now.contains("showInfo"));
    EXPECT_FALSE(now.contains("sortKey"));
}

TEST(Migration, CacheRemovalRefusesBadNamesAndLinks) {
    TestFolder root;
    TestFolder outside;
    outside.write("keep.jpg");
    // The name itself is a plain one, so this refusal has to come from noticing the link.
    QFile::link(outside.path(), root.file("linked"));
    EXPECT_FALSE(Migration::removeCacheFolder(root.path(), ""));
    EXPECT_FALSE(Migration::removeCacheFolder(root.path(), "../x"));
    EXPECT_FALSE(Migration::removeCacheFolder(root.path(), "a/b"));
    EXPECT_FALSE(Migration::removeCacheFolder(root.path(), "linked"));
    EXPECT_TRUE(QFileInfo::exists(outside.file("keep.jpg")));
}
