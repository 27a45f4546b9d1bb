/*
 * Drives the settings window through its real pop-ups, check box and application chooser, then
 * looks for the result in the widgets, in Prefs and in the settings file on disk. The tests rely
 * on a small set of desktop entries that must be installed before the first controller asks for
 * applications, so each test calls installApps() first. Helper functions act as a user would, with
 * key presses and clicks, and read menus back as plain string lists for comparison. The last test
 * goes through the application delegate instead, from a button in the browser to the label in a
 * written sidecar file.
 */
#include "DelegateFixture.h"
#include "TestFolder.h"
#include "app/SettingsWindowController.h"
#include "browser/BrowserViewController.h"
#include "browser/BrowserWindow.h"
#include "browser/BrowserWindowController.h"
#include "browser/GridBar.h"
#include "controls/AppChooserPanel.h"
#include "controls/FlatButton.h"
#include "library/Prefs.h"
#include "library/XmpStore.h"
#include "platform/SettingsStore.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QPushButton>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Desktop entries as the desktop has them installed: three JPEG applications, this
// program's own entry and one application that does not open JPEG, in the user's data
// folder with the MIME cache the desktop keeps beside them. The system's own entries are
// kept out. Made once per process, before anything asks GIO.
struct Apps {
    // Full paths of the entry files, the form in which the chosen editor is stored and compared.
    QString zeta, alpha9, alpha10, own, notes, broken;
};
// The work sits in the initialiser of a static, so it runs on the first call and later calls
// return the same paths. XDG_DATA_HOME must already be set, since the entries are written below
// it.
const Apps& installApps() {
    static const Apps apps = [] {
        // Static so that the empty folder XDG_DATA_DIRS points to lasts as long as the process; a
        // local one would end with the lambda.
        static TestFolder system;
        qputenv("XDG_DATA_DIRS", system.path().toUtf8());
        const QString dir = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
        QDir().mkpath(dir);
        // Returns a cleaned path so that a plain string comparison with the stored setting holds.
        // The file is closed as the lambda returns, so its text is written out by then.
        const auto entry = [&dir](const QString& file, const QString& name, bool jpeg) {
            QFile f(dir + "/" + file);
            f.open(QIODevice::WriteOnly);
            f.write(("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true %F\n" +
                     (jpeg ? "MimeType=image/jpeg;\n" : "MimeType=text/plain;\n")).toUtf8());
            return QDir::cleanPath(dir + "/" + file);
        };
        Apps a;
        a.zeta = entry("zeta.desktop", "Zeta Viewer", true);
        a.alpha10 = entry("alpha10.desktop", "alpha Editor 10", true);
        a.alpha9 = entry("alpha9.desktop", "alpha Editor 9", true);
        a.own = entry("quillmoor.desktop", "Quillmoor", true);
        a.notes = entry("notes.desktop", "Notes", false);
        QFile cache(dir + "/mimeinfo.cache");
        cache.open(QIODevice::WriteOnly);
        // The JPEG applications are cached in an order that is not the expected menu order, so a
        // correct menu cannot come from merely copying this line.
        cache.write("[MIME Cache]\nimage/jpeg=zeta.desktop;alpha10.desktop;alpha9.desktop;"
                    "quillmoor.desktop;\ntext/plain=notes.desktop;\n");
        // Two files the chooser must leave out: a valid application marked NoDisplay, and one
        // without any desktop entry group.
        QFile helper(dir + "/helper.desktop");
        helper.open(QIODevice::WriteOnly);
        helper.write("[Desktop Entry]\nType=Application\nName=Helper\nExec=true\nNoDisplay=true\n");
        QFile broken(dir + "/broken.desktop");
        broken.open(QIODevice::WriteOnly);
        broken.write("this is not a desktop entry\n");
        a.broken = dir + "/broken.desktop";
        return a;
    }();
    return apps;
}

// The menu as the user reads it; a separator reads "---".
QStringList menu(const QComboBox* popup) {
    QStringList out;
    for (int i = 0; i < popup->count(); ++i) {
        // QComboBox marks a separator through this role and gives it no text, so itemText() alone
        // would yield an empty string.
        const bool separator =
            popup->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
        out << (separator ? QStringLiteral("---") : popup->itemText(i));
    }
    return out;
}

// Opens the pop-up's menu, moves to the item and presses Return, as a user picks it.
void choose(QComboBox* popup, const QString& title) {
    popup->showPopup();
    QAbstractItemView* list = popup->view();
    // Keys sent before the list is visible could be lost, hence the wait of up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 2000));
    const int row = popup->findText(title);
    // A failed ASSERT leaves only this helper; the calling test goes on and its own checks fail in
    // turn.
    ASSERT_GE(row, 0) << title.toStdString();
    // This only moves the highlight. Return is what commits the choice, and it counts as a user's
    // choice even when the row is the current one, which setting the combo box's index would not.
    list->setCurrentIndex(popup->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Returns null after recording a failure, because ASSERT macros cannot be used in a function that
// returns a value. Callers check the pointer before using it.
AppChooserPanel* openChooser(SettingsWindowController& settings) {
    choose(settings.editorPopup, QStringLiteral("Other…"));
    for (AppChooserPanel* panel : settings.window()->findChildren<AppChooserPanel*>())
        if (panel->isVisible()) return panel;  // a finished one may still await deletion
    ADD_FAILURE() << "no chooser";
    return nullptr;
}

// The names the chooser lists, as the user reads them.
QStringList listed(const AppChooserPanel* panel) {
    QStringList names;
    // Filtering hides rows rather than removing them, so count() still includes the ones that do
    // not match.
    for (int i = 0; i < panel->list()->count(); ++i)
        if (!panel->list()->item(i)->isHidden()) names << panel->list()->item(i)->text();
    return names;
}

// Types part of the application's name, as the user narrows the list, and presses Return.
void useThisApp(AppChooserPanel* panel, const QString& typed) {
    // Return goes to the filter field, not to the button, so the choice is made without leaving
    // the keyboard.
    EXPECT_EQ(panel->useButton()->text(), "Use This App");
    QTest::keyClicks(panel->filter(), typed);
    QTest::keyClick(panel->filter(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Reads the file itself rather than asking Prefs, so a value held only in memory fails the check.
// A missing or unreadable file gives an empty object, whose lookups equal none of the expected
// values.
QJsonObject savedSettings() {
    QFile file(SettingsStore::filePath(QString::fromLatin1(SettingsStore::appDomain)));
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}
}  // namespace

TEST(SettingsWindow, EditorMenuListsJpegAppsByNameWithoutThisProgram) {
    const Apps& apps = installApps();
    TestFolder gone;
    // Written and then removed, so the path is well formed but leads to no file.
    const QString deleted = gone.write("old.desktop", "[Desktop Entry]\n");
    QFile::remove(deleted);
    // The order ignores case and compares numbers by value: plain character order would put "Zeta
    // Viewer" first and "alpha Editor 10" before "alpha Editor 9".
    const QStringList jpegApps{"alpha Editor 9", "alpha Editor 10", "Zeta Viewer"};
    const struct {
        const char* what;
        QString stored;  // empty: none
        QStringList items;
        QString selected;
    } cases[] = {
        {"none chosen", "", QStringList{"Choose an app…"} + jpegApps + QStringList{"---", "Other…"}, "Choose an app…"},
        {"a JPEG app, listed once", apps.alpha9, jpegApps + QStringList{"---", "Other…"}, "alpha Editor 9"},
        {"an app that does not open JPEG",
         apps.notes,
         {"alpha Editor 9", "alpha Editor 10", "Notes", "Zeta Viewer", "---", "Other…"},
         "Notes"},
        {"an app deleted since", deleted, QStringList{"Choose an app…"} + jpegApps + QStringList{"---", "Other…"},
         "Choose an app…"},
        {"this program itself", apps.own, QStringList{"Choose an app…"} + jpegApps + QStringList{"---", "Other…"},
         "Choose an app…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The setting has to be in place before the controller is made, as the menu is checked
        // straight after construction.
        if (c.stored.isEmpty()) SettingsStore::app().remove("editorApp");
        else SettingsStore::app().setValue("editorApp", c.stored);
        SettingsWindowController settings;
        EXPECT_EQ(menu(settings.editorPopup), c.items);
        EXPECT_EQ(settings.editorPopup->currentText(), c.selected);
    }
}

TEST(SettingsWindow, ChoosingAnAppStoresItAndOtherTakesOnlyApplications) {
    const Apps& apps = installApps();
    SettingsWindowController settings;
    settings.window()->show();
    // Created after the window, so that only announcements caused by the choices below are
    // counted.
    QSignalSpy announced(&Prefs::shared(), &Prefs::changed);

    choose(settings.editorPopup, "Zeta Viewer");
    EXPECT_EQ(Prefs::shared().editorApp(), apps.zeta);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(settings.editorPopup->currentText(), "Zeta Viewer");
    EXPECT_EQ(menu(settings.editorPopup).first(), "alpha Editor 9") << "no more \"Choose an app…\"";

    // "Other…" lists every application the desktop shows by its name, from the user's
    // own folder too, without this program, entries that are not applications or ask
    // to be left out of menus; and takes one that does not open JPEG.
    AppChooserPanel* panel = openChooser(settings);
    ASSERT_TRUE(panel);
    EXPECT_EQ(listed(panel), (QStringList{"alpha Editor 9", "alpha Editor 10", "Notes", "Zeta Viewer"}));
    // The filter ignores case: "not" leaves only "Notes", which Return then takes.
    useThisApp(panel, "not");
    EXPECT_EQ(Prefs::shared().editorApp(), apps.notes);
    EXPECT_EQ(settings.editorPopup->currentText(), "Notes");

    // Typing a name no application has, and a cancelled chooser, change nothing and put
    // the selection back.
    panel = openChooser(settings);
    ASSERT_TRUE(panel);
    // With no match Return must leave the chooser open, as the panel is still inspected and then
    // rejected here.
    useThisApp(panel, "gimp");
    EXPECT_EQ(listed(panel), QStringList());
    EXPECT_FALSE(panel->useButton()->isEnabled());
    panel->reject();
    EXPECT_EQ(Prefs::shared().editorApp(), apps.notes);
    EXPECT_EQ(settings.editorPopup->currentText(), "Notes");
    panel = openChooser(settings);
    ASSERT_TRUE(panel);
    panel->reject();
    EXPECT_EQ(Prefs::shared().editorApp(), apps.notes);
    EXPECT_EQ(settings.editorPopup->currentText(), "Notes");
}

// The pop-ups are indexed from 0 and the keys from 1: popups[0] belongs to key 1 and popups[2] to
// key 3.
TEST(SettingsWindow, ColourAndImportChoicesAreStoredAtOnce) {
    installApps();
    SettingsWindowController settings;
    settings.window()->show();
    ASSERT_EQ(settings.popups.size(), 9u);
    EXPECT_EQ(settings.popups[2]->currentText(), "Yellow");
    EXPECT_EQ(settings.popups[2]->accessibleName(), "Colour for key 3");
    QSignalSpy announced(&Prefs::shared(), &Prefs::changed);

    choose(settings.popups[0], "Red");
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(Prefs::shared().colour(1)->name, "Red");
    const QJsonObject table = savedSettings().value("tagColours").toObject();
    // One change writes the whole table: all nine keys are present, and key 9 has its colour
    // although only key 1 was touched.
    EXPECT_EQ(table.size(), 9);
    EXPECT_EQ(table.value("1").toString(), "Red");
    EXPECT_EQ(table.value("9").toString(), "Grey");
    choose(settings.popups[0], "Red");  // the colour it already has: stored and announced again
    EXPECT_EQ(announced.count(), 2);

    EXPECT_TRUE(settings.autoImport->isChecked());
    QTest::mouseClick(settings.autoImport, Qt::LeftButton);
    // Compared as a JSON value because toBool() would also give false for a missing key.
    EXPECT_EQ(savedSettings().value("importOnCardInsert"), QJsonValue(false));
    QTest::mouseClick(settings.autoImport, Qt::LeftButton);
    EXPECT_EQ(savedSettings().value("importOnCardInsert"), QJsonValue(true));
    // Still 2 after both clicks: the import choice is saved without Prefs::changed being sent.
    EXPECT_EQ(announced.count(), 2);
}

// Adds nothing to the fixture; it gives the suite its own name and inherits the delegate.
class SettingsFromTheBrowser : public DelegateFixture {};

// Follows a colour from the settings pop-up to the xmp:Label of a photo, then checks that closing
// the settings window does not discard it.
TEST_F(SettingsFromTheBrowser, ANewColourForKey3NamesTheNextSidecarAndTheWindowIsKept) {
    installApps();
    TestFolder shoot;
    for (const char* name : {"A.jpg", "B.jpg"})
        QFile::copy(sample("jpeg/o1_HMD_Nokia_8.3_5G_offset.jpg"), shoot.file(name));
    BrowserWindowController* browser = delegate.makeBrowser(shoot.path(), ViewMode::grid);
    browser->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser->window()));
    // Key 3 needs a photo to act on, so the test waits until both are in the browser's visible
    // list.
    ASSERT_TRUE(QTest::qWaitFor([browser] { return browser->browser->state->visible().size() == 2; }, 5000));

    // The browser's colour button opens Settings; key 3 becomes Purple there.
    FlatButton* tagColours = nullptr;
    for (FlatButton* button : browser->browser->findChild<GridBar*>()->findChildren<FlatButton*>())
        if (button->label() == "Tag colours…") tagColours = button;
    ASSERT_TRUE(tagColours);
    tagColours->click();
    ASSERT_TRUE(delegate.settingsWindow);
    SettingsWindowController* settings = delegate.settingsWindow.get();
    EXPECT_TRUE(settings->window()->isVisible());
    choose(settings->popups[2], "Purple");

    // Settings was the last window in use. The key goes to the native window handle, so Qt
    // delivers it as real input, shortcuts included, instead of handing it to a chosen widget.
    QApplication::setActiveWindow(browser->window());
    QTest::keyClick(browser->window()->windowHandle(), '3');
    QCoreApplication::processEvents();
    // The sidecar must be on disk before the folder is listed.
    XmpStore::drain();
    const QStringList sidecars = QDir(shoot.path()).entryList({"*.xmp"}, QDir::Files);
    // One sidecar for two photos: the key labels a single photo.
    ASSERT_EQ(sidecars.size(), 1);
    const QString text = QString::fromUtf8(readAll(shoot.file(sidecars.first())));
    EXPECT_EQ(XmpStore::value("xmp:Label", text), "Purple");

    // Closed and opened again: the same window, as it was left.
    settings->window()->close();
    delegate.showSettings();
    // An equal pointer shows that the controller was kept rather than rebuilt with the same
    // values.
    EXPECT_EQ(delegate.settingsWindow.get(), settings);
    EXPECT_TRUE(settings->window()->isVisible());
    EXPECT_EQ(settings->popups[2]->currentText(), "Purple");
}
