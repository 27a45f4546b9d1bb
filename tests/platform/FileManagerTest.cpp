// Asking the desktop's file manager to show items.
#include "platform/FileManager.h"
#include <QDBusConnection>
#include <gtest/gtest.h>

// Left bare, "#" or "?" would end the path of a URI, and "%" would begin an escape. So "100%?.jpg"
// becomes "100%25%3F.jpg", and "é" becomes its two UTF-8 bytes, %C3%A9, while slashes stay.
TEST(FileManager, ItemsGoAsFileUrisWithTheirOddCharactersKept) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"/photos/IMG_0001.CR3", "file:///photos/IMG_0001.CR3"},
        {"/photos/Shoot #2/100%?.jpg", "file:///photos/Shoot%20%232/100%25%3F.jpg"},
        {"/photos/Été", "file:///photos/%C3%89t%C3%A9"},
    };
    for (const auto& [path, uri] : cases) EXPECT_EQ(FileManager::uris({path}), QStringList{uri}) << path.toStdString();
}

TEST(FileManager, WithoutAFileManagerOnTheBusTheFoldersAreOpenedOnce) {
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), "none");
    QStringList opened;
    FileManager::showItems({"/photos/a.jpg", "/photos/b.jpg", "/other/c.jpg"}, none,
                           [&](const QStringList& folders) { opened = folders; });
    // Two of the three files share /photos, which is listed once, in order of first appearance.
    // The check follows directly, so the callback must run before showItems returns.
    EXPECT_EQ(opened, (QStringList{"/photos", "/other"}));
    QDBusConnection::disconnectFromBus("none");
}
