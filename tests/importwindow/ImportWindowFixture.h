/*
 * Builds a small camera card and known settings around each import window test, and gives the
 * tests short ways to work the window and look into it. A test builds a controller on the prepared
 * card, types or clicks, and then reads the controller's state. Scans, plans and imports finish in
 * the background, so it waits with planned or reaches before reading what they produce. The
 * lookups by text or visibility give null or false when nothing matches.
 */
#pragma once
#include "controls/FlatButton.h"
#include "import/Cards.h"
#include "importwindow/ImportWindowChoices.h"
#include "importwindow/ImportWindowController.h"
#include "importwindow/ReadyScreen.h"
#include "library/Prefs.h"
#include "platform/SettingsStore.h"
#include "FakeVolumes.h"
#include "TestFolder.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

using Phase = ImportWindowController::Phase;

// A camera card (a folder the fake mount table calls a card), a main folder set in the
// settings, and helpers that wait for the window's background work.
struct ImportWindowTest : ::testing::Test {
    TestFolder dir;
    FakeVolumes fake;
    ImportSource card;

    void SetUp() override {
        // What Cards remembers outlives a single test, so it is dropped both here and in TearDown.
        Cards::forgetAll();
        // The seed differs per file, so size, content and time all differ: file 2 is 60000 bytes
        // of 'c', changed at second 1795000002.
        for (int n = 1; n <= 3; ++n) cardFile(QString("DCIM/100TEST/IMG_000%1.JPG").arg(n), 30000 * n, n);
        fake.add(dir.file("card"), "EOS_DIGITAL", QString("C-1"));
        card = *Cards::source(dir.file("card"));
        // Leaves these keys unset, so a test sees the defaults unless it sets a value before it
        // builds its controller.
        for (const char* key : {"importMain", "importBackup", "importEject", "importOpenAfter", "importFolders"})
            SettingsStore::app().remove(key);
        Prefs::shared().setImportMain(dir.file("main"));
    }
    void TearDown() override { Cards::forgetAll(); }

    QString cardFile(const QString& rel, int size, int seed) {
        QByteArray bytes(size, char('a' + seed));
        const QString path = dir.write("card/" + rel, bytes);
        // Only the modification time is set; UTIME_OMIT leaves the access time alone. Fixed times
        // make the date in the suggested folder name predictable.
        const timespec t[2] = {{0, UTIME_OMIT}, {1795000000 + seed, 0}};
        ::utimensat(AT_FDCWD, path.toUtf8().constData(), t, 0);
        return path;
    }
    static ReadyScreen* ready(ImportWindowController& c) { return c.window()->findChild<ReadyScreen*>(); }
    // The texts of the labels below `root` that show any.
    static QStringList texts(QWidget* root) {
        QStringList out;
        for (QLabel* l : root->findChildren<QLabel*>())
            if (!l->text().isEmpty()) out << l->text();
        return out;
    }
    static QLineEdit* field(ImportWindowController& c) { return ready(c)->folderField(); }
    static QCheckBox* option(ImportWindowController& c, const QString& text) {
        for (QCheckBox* box : ready(c)->findChildren<QCheckBox*>())
            if (box->text() == text) return box;
        return nullptr;
    }
    static QCheckBox* ejectBox(ImportWindowController& c) { return option(c, "Eject the card when it’s done"); }
    static QCheckBox* openBox(ImportWindowController& c) { return option(c, "Open the photos in Quillmoor afterwards"); }
    // Clicks the button of the screen shown that says `label`; false when there is none.
    static bool click(ImportWindowController& c, const QString& label) {
        // isVisibleTo asks whether the button would show if the window did, so this also works in
        // tests that never show the window.
        for (FlatButton* b : c.window()->findChildren<FlatButton*>())
            if (b->label() == label && b->isVisibleTo(c.window())) {
                b->click();
                return true;
            }
        return false;
    }
    // Waits until the latest scan or plan is applied.
    static bool planned(ImportWindowController& c, const QString& name = QString()) {
        // Without a name any finished plan will do. After typing, pass the new name, because the
        // plan of the old one can still be in place.
        return QTest::qWaitFor([&] { return c.state().plan() && !c.state().scanning() && (name.isEmpty() || c.state().plan()->folderName == name); }, 10000);
    }
    static bool reaches(ImportWindowController& c, Phase phase) {
        return QTest::qWaitFor([&] { return c.phase() == phase; }, 20000);
    }
    // The window's open alert, if any.
    static QMessageBox* alert(ImportWindowController& c) {
        for (QMessageBox* box : c.window()->findChildren<QMessageBox*>())
            if (box->isVisible()) return box;
        return nullptr;
    }
    static void press(QMessageBox* box, const QString& button) {
        for (QAbstractButton* b : box->buttons())
            if (b->text() == button) b->click();
    }
    // The backup and the history folder stay unset here; tests that need them fill them in before
    // building the controller.
    static ImportWindowController::Preview preview(const QString& main, double slow = 0, bool start = true) {
        ImportWindowController::Preview p;
        p.main = main;
        p.folder = QString("Shoot");
        p.start = start;
        p.slow = slow;
        return p;
    }
};
