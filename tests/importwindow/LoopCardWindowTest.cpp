// A real card through the import window: an ext4 image labelled EOS_DIGITAL, loop-mounted,
// imported into two folders and ejected. Needs root.
#include "import/Cards.h"
#include "importwindow/ImportWindowController.h"
#include "library/Prefs.h"
#include "LoopVolume.h"
#include "TestFolder.h"
#include <QCryptographicHash>
#include <QFile>
#include <QTest>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {
QString sha256Of(const QString& path) {
    const QByteArray bytes = readAll(path);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
}  // namespace

TEST(LoopCardWindow, ImportedIntoTwoFoldersCheckedAndEjected) {
    if (::geteuid() != 0) GTEST_SKIP() << "loop-mounting a card needs root";
    TestFolder dir;
    QStringList photos;
    for (int n = 1; n <= 3; ++n) {
        QByteArray bytes(150000 * n, Qt::Uninitialized);
        // The value depends on both the position and the photo's number, so the three photos
        // differ in content as well as in size, and a hash stored under the wrong photo would not
        // match.
        for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 31 + n * 7) % 251);
        photos << QString("DCIM/100EOSR5/IMG_000%1.CR3").arg(n);
        dir.write("content/" + photos.back(), bytes);
    }
    LoopVolume volume;
    ASSERT_TRUE(volume.make(dir.file("card.img"), "EOS_DIGITAL", dir.file("content"), dir.file("card")));
    Cards::forgetAll();
    const auto card = Cards::source(dir.file("card"));
    ASSERT_TRUE(card && card->isCard);
    Prefs::shared().setImportMain(dir.file("main"));
    Prefs::shared().setImportBackup(dir.file("backup"));
    Prefs::shared().setImportEject(true);
    Prefs::shared().setImportOpenAfter(true);
    Prefs::shared().setImportFolders({});

    ImportWindowController c(*card, std::nullopt);
    QStringList released, opened;
    c.onReleaseCard = [&](const QString& root) { released << root; };
    c.onOpenFolder = [&](const QString& folder) { opened << folder; };
    // No call here starts the scan: building the controller is enough, and the wait only runs the
    // event loop until a plan is there and scanning is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.state().plan() && !c.state().scanning(); }, 20000));
    ASSERT_EQ(c.state().plan()->newIndices().size(), 3u);
    c.startImport();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.phase() == ImportWindowController::Phase::done; }, 60000));
    ASSERT_TRUE(c.state().allSafe());
    // Reaching the done phase does not mean the card is out yet, so the note about ejecting is
    // waited for on its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.state().ejectNote().has_value(); }, 60000));
    EXPECT_EQ(*c.state().ejectNote(), "The card has been ejected, so you can take it out.");
    EXPECT_EQ(released, QStringList{dir.file("card")});
    // The mount point shows no DCIM once the volume is unmounted, so this checks the eject itself
    // and not just its message.
    EXPECT_FALSE(QFileInfo::exists(dir.file("card/DCIM")));

    const ImportPlan& plan = *c.state().importedPlan();
    // Two folders were filled but exactly one is opened, that of the first target.
    EXPECT_EQ(opened, QStringList{plan.targets[0].folder});
    for (int i : plan.newIndices()) {
        // The card is gone by now, so the hashes are compared with the files the image was made
        // from.
        const QString original = sha256Of(dir.file("content/" + plan.files[std::size_t(i)].relative));
        EXPECT_EQ(c.state().result()->hashes.value(i), original);  // what was read from the card
        for (const ImportTarget& t : plan.targets)
            EXPECT_EQ(sha256Of(t.folder + "/" + t.names.value(i)), original) << t.folder.toStdString();
    }
    // There is one receipt for each of the two folders.
    EXPECT_EQ(c.state().receipts().size(), 2);
}
