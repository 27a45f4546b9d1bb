// The import window's folder choosers: each with its own words, opening where a
// photographer looks rather than in the working directory, and a preview's choice used
// but never written to the settings.
#include "ImportWindowFixture.h"
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace {
// The chooser up on the window, once it is.
QFileDialog* chooser(ImportWindowController& c) {
    QFileDialog* found = nullptr;
    QTest::qWaitFor([&] {
        for (QFileDialog* panel : c.window()->findChildren<QFileDialog*>())
            if (panel->isVisible()) found = panel;
        return found != nullptr;
    }, 5000);
    return found;
}

void choose(QFileDialog* panel, const QString& folder) {
    panel->setDirectory(folder);  // opened, nothing selected in it: the folder itself
    QMetaObject::invokeMethod(panel, "accept");
    QCoreApplication::processEvents();
}
}  // namespace

TEST_F(ImportWindowTest, EachChooserSaysWhatItIsForAndAPreviewKeepsNoChoice) {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QDir().mkpath(pictures);
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.mkdir("checkout"));
    const QByteArray settings = readAll(SettingsStore::filePath(SettingsStore::appDomain));
    ImportWindowController c(card, preview(dir.file("preview-main"), 0, false));
    c.showWindow();

    const struct {
        const char* what;
        void (ImportWindowChoices::*open)();
        QString title, button;
    } cases[] = {
        {"source", &ImportWindowChoices::pickFolder, "Import From a Folder", "Import From Here"},
        {"main copy", &ImportWindowChoices::chooseMain, "Folder for the Main Copy", "Use for Main Copy"},
        {"backup copy", &ImportWindowChoices::chooseBackup, "Folder for the Backup Copy", "Use for Backup Copy"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        (c.choices().*k.open)();
        QFileDialog* panel = chooser(c);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->windowTitle(), k.title);
        EXPECT_EQ(panel->labelText(QFileDialog::Accept), k.button);
        EXPECT_EQ(panel->directory().absolutePath(), pictures);
        panel->reject();
        QCoreApplication::processEvents();
    }

    c.choices().chooseBackup();
    choose(chooser(c), dir.mkdir("backup drive"));
    EXPECT_EQ(c.state().backup(), dir.file("backup drive"));
    c.choices().chooseBackup();
    QFileDialog* again = chooser(c);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->directory().absolutePath(), pictures);  // not kept: a preview
    again->reject();
    EXPECT_EQ(readAll(SettingsStore::filePath(SettingsStore::appDomain)), settings);
    QDir::setCurrent(oldCurrent);
}
