/*
 * Restyles Qt's own file dialog by finding its inner widgets by object name. Those names are
 * internal to Qt and a native panel has no such widgets, so each lookup allows for a miss. apply()
 * sets icons, columns, colours and a least size; setPlaces() swaps the built-in sidebar for the
 * caller's widget, while hidePlaces() just hides it.
 */
#include "controls/FilePanelLook.h"
#include "controls/DarkAppearance.h"
#include "controls/FlatStyle.h"
#include "library/Palette.h"
#include <QAbstractFileIconProvider>
#include <algorithm>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QSplitter>
#include <QTreeView>

namespace {
// Folders and drives with the program's symbols; files with none (their names say enough).
class SymbolIcons : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override {
        switch (type) {
        case Computer:
        case Drive: return FlatStyle::symbolIcon(QStringLiteral("internal-drive"));
        case Network: return FlatStyle::symbolIcon(QStringLiteral("external-drive"));
        case Folder: return FlatStyle::symbolIcon(QStringLiteral("folder"));
        default: return QIcon();
        }
    }
    QIcon icon(const QFileInfo& info) const override {
        // Tested first, because a root is a directory too and would otherwise get the folder
        // symbol.
        if (info.isRoot()) return icon(Drive);
        return info.isDir() ? icon(Folder) : QIcon();
    }
};

// The columns of QFileSystemModel.
enum Column { name = 0, size = 1, kind = 2, date = 3 };
}  // namespace

namespace FilePanelLook {
void apply(QFileDialog* panel) {
    // The dialog does not take ownership of its icon provider, so one shared object serves them
    // all.
    static SymbolIcons icons;  // outlives every panel
    panel->setIconProvider(&icons);
    panel->setViewMode(QFileDialog::Detail);
    // With these two buttons hidden, the user cannot switch away from the detail view set above.
    for (const char* mode : {"listModeButton", "detailModeButton"})
        if (auto* button = panel->findChild<QWidget*>(QLatin1String(mode))) button->hide();
    if (auto* list = panel->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        // Size and kind are hidden, which leaves the name and the date.
        header->setSectionHidden(size, true);
        header->setSectionHidden(kind, true);
        // The date is the last column; left stretching, it would compete with the name for the
        // spare width.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(name, QHeaderView::Stretch);
        header->setSectionResizeMode(date, QHeaderView::ResizeToContents);
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        list->setRootIsDecorated(false);
    }
    // Set on the panel itself, these rules win over the application's sheet where both apply. All
    // nine markers are filled by one call, in the order of its arguments, so a new colour needs
    // its number and its place to match.
    panel->setStyleSheet(QStringLiteral(R"(
QTreeView#treeView, QListView#listView { background: %1; border: 1px solid %2; border-radius: 6px;
    selection-background-color: %3; selection-color: %4; outline: 0; }
QTreeView#treeView::item { padding: 3px 0; }
QTreeView#treeView QHeaderView::section { background: %1; color: %5; border: none;
    border-bottom: 1px solid %2; padding: 5px 8px; font-weight: 600; }
QToolButton { background: transparent; border: 1px solid transparent; border-radius: 6px; padding: 3px; }
QToolButton:hover { background: rgba(255, 255, 255, 15); border-color: %6; }
QToolButton:disabled { background: transparent; border-color: transparent; }
QComboBox { color: %4; background: %7; border: 1px solid %8; border-radius: 6px; padding: 3px 8px; }
QComboBox::drop-down { border: none; width: 18px; }
QComboBox QAbstractItemView { background: %7; color: %4; selection-background-color: %3; border: 1px solid %6; }
QLabel { color: %9; }
)")
                             .arg(Theme::stage().name(), Theme::line().name(), Theme::cellSelected().name(),
                                  Theme::text().name(), Theme::text3().name(), Theme::control().name(),
                                  Theme::cell().name(), DarkAppearance::fieldEdge().name(), Theme::text2().name()));
    // Grows the panel but does not shrink it: 900 x 400 becomes 900 x 500.
    panel->resize(std::max(panel->width(), 780), std::max(panel->height(), 500));
}

bool setPlaces(QFileDialog* panel, QWidget* places) {
    auto* splitter = panel->findChild<QSplitter*>(QStringLiteral("splitter"));
    QWidget* own = panel->findChild<QWidget*>(QStringLiteral("sidebar"));
    // Checked before anything is changed: on false the panel is as it was, and places still
    // belongs to the caller.
    if (!splitter || !own) return false;
    own->hide();
    // The splitter becomes the parent of places and from then on deletes it.
    splitter->insertWidget(0, places);
    splitter->setStretchFactor(0, 0);
    // The hidden sidebar still counts as a pane, so the file list is reached as the last one, not
    // as index 1. It alone is given a share of the extra width when the panel grows.
    splitter->setStretchFactor(splitter->count() - 1, 1);
    splitter->setSizes({190, 590});
    return true;
}

void hidePlaces(QFileDialog* panel) {
    if (QWidget* own = panel->findChild<QWidget*>(QStringLiteral("sidebar"))) own->hide();
}
}  // namespace FilePanelLook
