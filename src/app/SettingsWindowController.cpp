/*
 * Builds the settings window and writes each choice to Prefs as soon as the user makes it. build()
 * lays out the controls in one column and connects them to signals that only user action raises,
 * so filling them from Prefs stores nothing back. The editor menu also runs the other way: a
 * change announced by Prefs rebuilds it, whether the new application came from the menu or from
 * the chooser panel.
 */
#include "app/SettingsWindowController.h"
#include "controls/EditorApps.h"
#include "controls/AppChooserPanel.h"
#include "controls/FixedWindow.h"
#include "controls/OneLineLabel.h"
#include "controls/Pin.h"
#include "controls/UiFont.h"
#include "library/Palette.h"
#include "library/Prefs.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int windowWidth = 400;

QLabel* heading(const QString& text) {
    auto* label = new OneLineLabel(text, 13, Theme::text());
    label->setFont(UiFont::font(13, QFont::DemiBold));
    return label;
}

QLabel* note(const QString& text) { return new OneLineLabel(text, 12, Theme::text3()); }

QLabel* closingNote(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Fits inside the 352 left by the window width of 400 and the side margins of 24 each.
    label->setMaximumWidth(340);
    label->setFont(UiFont::font(11));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Theme::quiet());
    label->setPalette(pal);
    return label;
}

QWidget* separator() {
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, Theme::line());
    line->setPalette(pal);
    return line;
}

}  // namespace

SettingsWindowController::SettingsWindowController() : window_(FixedWindow::make(QStringLiteral("Settings"))) {
    // The controls must exist before the connection, since rebuildEditorMenu() uses editorPopup
    // without a check.
    build();
    connect(&Prefs::shared(), &Prefs::changed, this, &SettingsWindowController::rebuildEditorMenu);
}

// Defined here because unique_ptr needs the complete QWidget type to delete the window, and the
// header only declares it.
SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::build() {
    auto* stack = new QVBoxLayout(window_.get());
    stack->setContentsMargins(24, 20, 24, 22);
    stack->setSpacing(0);
    // Widgets keep their own width at the left unless full is set; a separator needs full because
    // a bare widget has no width of its own to suggest.
    const auto add = [stack](QWidget* w, int spaceAfter, bool full = false) {
        stack->addWidget(w, 0, full ? Qt::Alignment() : Qt::AlignLeft);
        if (spaceAfter) stack->addSpacing(spaceAfter);
    };

    autoImport = new QCheckBox(QStringLiteral("Open Import when a camera card is put in"));
    autoImport->setChecked(Prefs::shared().importOnCardInsert());
    connect(autoImport, &QCheckBox::clicked, this, &SettingsWindowController::autoImportChanged);

    editorPopup = new QComboBox;
    editorPopup->setAccessibleName(QStringLiteral("Editing app"));
    editorPopup->setMinimumWidth(260);
    editorPopup->setIconSize(QSize(16, 16));
    editorPopup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(editorPopup, &QComboBox::activated, this, &SettingsWindowController::editorChanged);
    rebuildEditorMenu();

    add(heading(QStringLiteral("Importing")), 12);
    add(autoImport, 20);
    add(separator(), 20, true);
    add(heading(QStringLiteral("Editing app")), 8);
    add(note(QStringLiteral("Press E to open the selected photos in this app.")), 12);
    add(editorPopup, 20);
    add(separator(), 20, true);
    add(heading(QStringLiteral("Tag colours")), 8);
    add(note(QStringLiteral("Choose the colour each number key applies.")), 16);
    add(colourGrid(), 16);
    add(closingNote(QStringLiteral("Lightroom reads tags by colour name: Red, Yellow, Green, "
                                   "Blue and Purple carry across.")),
        0, true);

    FixedWindow::fitAndCentre(window_.get(), windowWidth);
}

QWidget* SettingsWindowController::colourGrid() {
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(8);
    layout->setHorizontalSpacing(16);
    // Key n takes grid row n - 1 and popups[n - 1]: key 1 is in row 0, key 9 in row 8.
    for (int n = 1; n <= 9; ++n) {
        auto* number = new OneLineLabel(QString::number(n), 15, Theme::text());
        number->setFont(UiFont::font(15, QFont::DemiBold));
        auto* popup = new QComboBox;
        popup->setIconSize(QSize(12, 12));
        for (const NamedColour& c : Palette::all()) popup->addItem(QIcon(swatch(c.color(), 12)), c.name);
        const auto colour = Prefs::shared().colour(n);
        // For a key without a stored colour the search is for an empty name; with no match,
        // findText() returns -1 and the pop-up shows no selection.
        popup->setCurrentIndex(popup->findText(colour ? colour->name : QString(), Qt::MatchExactly));
        popup->setAccessibleName(QStringLiteral("Colour for key ") + QString::number(n));
        connect(popup, &QComboBox::activated, this, [this, popup, n] { colourChanged(popup, n); });
        layout->addWidget(number, n - 1, 0);
        layout->addWidget(popup, n - 1, 1);
        popups.push_back(popup);
    }
    layout->setColumnStretch(2, 1);
    return grid;
}

void SettingsWindowController::rebuildEditorMenu() {
    // Clearing and refilling move the current index; the blocker keeps those changes from
    // listeners.
    const QSignalBlocker quiet(editorPopup);
    editorPopup->clear();
    const std::optional<QString> current = Prefs::shared().editorApp();
    const auto apps = EditorApps::list(current);
    // Made absolute and free of dot segments so that it can equal a listed path:
    // /usr/share/applications/../applications/a.desktop becomes /usr/share/applications/a.desktop.
    const QString chosen = current ? QDir::cleanPath(QFileInfo(*current).absoluteFilePath()) : QString();
    // A chosen application that is not listed (this program's own entry) counts as none.
    const bool listed = std::any_of(apps.begin(), apps.end(), [&](const DesktopApp& a) { return a.path == chosen; });
    // With three apps and none chosen, this entry is 0, the apps are 1 to 3, the separator 4 and
    // "Other…" 5. With the second app chosen, this entry is absent and selected is 1.
    if (!listed) editorPopup->addItem(QStringLiteral("Choose an app…"));
    int selected = 0;
    for (const DesktopApp& app : apps) {
        if (app.path == chosen) selected = editorPopup->count();
        // The third argument is stored under Qt::UserRole, the value of appPathRole, where
        // editorChanged() reads it.
        editorPopup->addItem(EditorApps::icon(app), app.name, app.path);
    }
    editorPopup->insertSeparator(editorPopup->count());
    editorPopup->addItem(QStringLiteral("Other…"));
    editorPopup->setItemData(editorPopup->count() - 1, -1, tagRole);
    editorPopup->setCurrentIndex(selected);
}

void SettingsWindowController::autoImportChanged(bool on) { Prefs::shared().setImportOnCardInsert(on); }

void SettingsWindowController::editorChanged(int index) {
    if (index < 0) return;
    const QString path = editorPopup->itemData(index, appPathRole).toString();
    // Items without a path fall through: "Other…" is known by its -1, while the placeholder has no
    // tag, reads as 0 and does nothing.
    if (!path.isEmpty()) {
        Prefs::shared().setEditorApp(path);  // announces the change, which rebuilds the menu
    } else if (editorPopup->itemData(index, tagRole).toInt() == -1) {
        chooseOtherApp();
    }
}

void SettingsWindowController::chooseOtherApp() {
    auto* panel = new AppChooserPanel(QString(), window_.get());
    panel->setWindowModality(Qt::WindowModal);
    QPointer<SettingsWindowController> self(this);
    // Deletion is deferred, so the panel can still be asked for its choice here. The rebuild runs
    // after a cancel too, because the menu would otherwise go on showing "Other…".
    connect(panel, &QDialog::finished, panel, [self, panel](int result) {
        panel->deleteLater();
        if (!self) return;
        // Only a file that describes another application is taken; anything else changes nothing.
        if (const auto app = panel->choice(result)) Prefs::shared().setEditorApp(*app);
        self->rebuildEditorMenu();
    });
    panel->open();
}

void SettingsWindowController::colourChanged(QComboBox* popup, int tag) {
    const QString title = popup->currentText();
    // The pop-up's text is all there is to go by, so the colour is found again by name; a name not
    // in the palette stores nothing.
    for (const NamedColour& c : Palette::all()) {
        if (c.name.compare(title, Qt::CaseInsensitive) == 0) {
            Prefs::shared().setColour(c, tag);
            return;
        }
    }
}
