// The program's folder chooser where the desktop offers no dialog of its own (as here, with
// no platform theme): the Copy to… panel's look and places, its own title and button, and
// the folder it opens in.
#include "TestFolder.h"
#include "controls/FolderChooser.h"
#include "controls/SidebarController.h"
#include "controls/SidebarView.h"
#include "library/Prefs.h"
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Picks the folder in the chooser and presses its button, as the user does.
void choose(QFileDialog* panel, const QString& folder) {
    panel->show();
    panel->setDirectory(folder);  // opened, nothing selected in it: the folder itself
    QMetaObject::invokeMethod(panel, "accept");  // its button
    QCoreApplication::processEvents();
}

QString pictures() { return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); }
}  // namespace

TEST(FolderChooser, ItsOwnPanelHasTheCopyPanelsLookWithItsOwnWords) {
    FolderChooser::Request request{.purpose = "lookTest", .title = "Folder for the Main Copy",
                                   .acceptText = "Use for Main Copy", .message = "Choose the folder the photos go in."};
    std::unique_ptr<QFileDialog> panel(FolderChooser::make(request, nullptr, {}));
    ASSERT_TRUE(FolderChooser::isOwnPanel(panel.get()));
    EXPECT_EQ(panel->windowTitle(), "Folder for the Main Copy");
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), "Use for Main Copy");
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    for (const char* gone : {"fileTypeCombo", "fileTypeLabel", "sidebar", "listModeButton", "detailModeButton"})
        EXPECT_FALSE(panel->findChild<QWidget*>(QLatin1String(gone))->isVisibleTo(panel.get())) << gone;
    auto* places = panel->findChild<SidebarController*>();
    ASSERT_TRUE(places);
    EXPECT_TRUE(places->outline->isVisibleTo(panel.get()));
    const QHeaderView* header = panel->findChild<QTreeView*>(QStringLiteral("treeView"))->header();
    EXPECT_TRUE(header->isSectionHidden(1) && header->isSectionHidden(2));
}

TEST(FolderChooser, OpensInTheFolderLastChosenForItsPurposeElsePictures) {
    TestFolder dir;
    const QString home = QDir::homePath();
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.mkdir("working"));  // never where a chooser opens
    QDir().mkpath(pictures());
    const QString shoots = dir.mkdir("shoots"), backups = dir.mkdir("backups");
    EXPECT_EQ(FolderChooser::startFolder("importMain"), pictures());

    // A choice is kept for its own purpose only, and handed on cleaned.
    QString got;
    FolderChooser::Request main{.purpose = "importMain", .title = "Main", .acceptText = "Use"};
    std::unique_ptr<QFileDialog> panel(FolderChooser::make(main, nullptr, [&got](const QString& f) { got = f; }));
    EXPECT_EQ(panel->directory().absolutePath(), pictures());
    choose(panel.get(), shoots);
    EXPECT_EQ(got, shoots);
    EXPECT_EQ(FolderChooser::startFolder("importMain"), shoots);
    EXPECT_EQ(FolderChooser::startFolder("importBackup"), pictures());
    panel.reset(FolderChooser::make(main, nullptr, {}));
    EXPECT_EQ(panel->directory().absolutePath(), shoots);

    // A preview's choice is used but not kept.
    FolderChooser::Request preview{.purpose = "importBackup", .title = "Backup", .acceptText = "Use", .remember = false};
    panel.reset(FolderChooser::make(preview, nullptr, [&got](const QString& f) { got = f; }));
    choose(panel.get(), backups);
    EXPECT_EQ(got, backups);
    EXPECT_EQ(FolderChooser::startFolder("importBackup"), pictures());

    // A remembered folder that is gone, then no Pictures either: the home folder.
    QDir(shoots).removeRecursively();
    EXPECT_EQ(FolderChooser::startFolder("importMain"), pictures());
    QDir(pictures()).removeRecursively();
    EXPECT_EQ(FolderChooser::startFolder("importMain"), home);
    QDir::setCurrent(oldCurrent);
}
