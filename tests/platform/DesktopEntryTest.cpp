// The program's own desktop entry, installed as `cmake --install` puts it: the desktop
// lists it under its own file name (which the editor choice leaves out) and offers it for
// a camera card, a volume with a DCIM folder, once the folder's MIME cache lists the
// entry's types (update-desktop-database writes it at install).
#include "platform/DesktopApps.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(DesktopEntry, TheInstalledEntryIsOfferedForCameraCards) {
    const QString installed = qEnvironmentVariable("XDG_DATA_HOME") + "/applications/" + DesktopApps::ownFileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(installed).path()));
    ASSERT_TRUE(QFile::copy(QUILLMOOR_SOURCE_DIR "/src/app/quillmoor.desktop", installed));
    QFile entry(installed);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    QByteArray cache = "[MIME Cache]\n";
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith("MimeType="))
            for (const QByteArray& type : line.mid(9).split(';'))
                if (!type.isEmpty()) cache += type + "=" + DesktopApps::ownFileName().toUtf8() + ";\n";
    QFile cacheFile(QFileInfo(installed).path() + "/mimeinfo.cache");
    ASSERT_TRUE(cacheFile.open(QIODevice::WriteOnly));
    cacheFile.write(cache);
    cacheFile.close();
    // The desktop shows only entries whose program it finds.
    qputenv("PATH", (QFileInfo(QUILLMOOR_BINARY).path() + ":" + qEnvironmentVariable("PATH")).toUtf8());

    const auto own = DesktopApps::fromFile(installed);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->name, "Quillmoor");
    EXPECT_EQ(own->icon, "quillmoor");
    bool offered = false;
    for (const DesktopApp& app : DesktopApps::forContentType("x-content/image-dcf"))
        offered = offered || app.path == QDir::cleanPath(installed);
    EXPECT_TRUE(offered);
}
