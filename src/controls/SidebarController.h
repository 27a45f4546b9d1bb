#pragma once
#include "controls/SidebarModel.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QMenu;
class QTimer;
class SidebarView;

// The folder tree at the left of a browser: FAVOURITES (the folders kept in the settings)
// and LOCATIONS (the start-up volume, the home folder and every mounted volume a person
// browses). Clicking a folder asks the browser to open it; whenever the browser opens a
// folder some other way, `reveal` selects the deepest entry on its path without opening
// it again. The tree is rebuilt when a volume comes or goes and when the favourites change,
// in any window. Subfolders are listed off the main thread (see SidebarModel), so a slow
// or dead network mount never holds up the window: a reveal that needs a listing goes on
// when it arrives. Main thread only; nothing here reports a failure (a folder that cannot
// be listed shows no subfolders).
class SidebarController : public QObject {
    Q_OBJECT
public:
    // `homeInLocations`: LOCATIONS lists the home folder after the start-up volume.
    explicit SidebarController(bool homeInLocations, QObject* parent = nullptr);
    ~SidebarController() override;

    SidebarView* const outline;   // placed by the browser; it scrolls itself
    SidebarModel* const model;

    // The browser's side: show a folder here, or in a new tab of this window.
    std::function<void(const QString& folder)> onOpen;
    std::function<void(const QString& folder)> onOpenInNewTab;

    // Selects and scrolls to the deepest entry on the folder's path (the entry with the
    // longest path to start from, FAVOURITES before LOCATIONS on a tie, then down through
    // its subfolders, 64 levels at most). A folder outside every entry changes nothing.
    void reveal(const QString& folder);
    // Rebuilds both sections, keeping the selected folder selected.
    void reloadRoots();
    // The folder of the selected row; none when no folder row is selected.
    std::optional<QString> selectedPath() const;
    // Lists the subfolders of every top entry that is this folder afresh (a folder was just
    // made in it). Deeper rows are left as they are.
    void relistEntry(const QString& folder);

    // The context menu of a row: none for a header, a loading row or empty space.
    QMenu* menuFor(const QModelIndex& index);
    // The menu open now, while it is open.
    QPointer<QMenu> openMenu;

    // A cleaned absolute path without a trailing "/" (except for "/" itself), links kept.
    static QString standardPath(const QString& path);

public Q_SLOTS:
    // A volume was mounted or unmounted: the tree is rebuilt once the events settle.
    void volumesChanged();

private:
    struct Reveal {
        QString target;
        std::weak_ptr<SidebarNode> waitingFor;  // the folder whose listing is awaited
        int depth = 0;
    };
    std::vector<SidebarNode::Ref> locations() const;
    void descend(SidebarNode* from, int depth);
    void select(SidebarNode* node);
    void selectionChanged();
    void toggleFavourite(const QString& folder);

    QPointer<SidebarView> view_;  // `outline`, while it lives
    bool suppress_ = false;       // selections made here do not open the folder
    std::optional<Reveal> revealing_;
    QTimer* rebuild_;
    const bool homeInLocations_;
};
