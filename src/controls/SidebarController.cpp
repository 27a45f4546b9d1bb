/*
 * Fills the sidebar's tree with favourites and volumes, and keeps its selection in step with the
 * folder being shown. A row chosen by the user goes out through onOpen; a folder given to reveal
 * comes in and is walked down to, one level at a time, pausing whenever a level has yet to be
 * listed. The pause is kept in revealing_ and ended by the model's listed signal. Selections made
 * by the code itself run under suppress_, so they are not reported as the user's. Changes to
 * mounts or favourites rebuild both sections and then restore the place.
 */
#include "controls/SidebarController.h"
#include "controls/SidebarView.h"
#include "library/Prefs.h"
#include "platform/FileManager.h"
#include "platform/MountWatcher.h"
#include "library/VolumeTitles.h"
#include "platform/Volumes.h"
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

namespace {
// Bounds the descent, however deep the target or the tree may be.
constexpr int deepestReveal = 64;

QString lastComponent(const QString& path) { return QFileInfo(path).fileName(); }

// The node lies on the target's path: it is the target or a folder above it ("/Volumes/Card"
// is not above "/Volumes/Card 2").
bool onPath(const SidebarNode& node, const QString& target) {
    if (!node.path || node.path->isEmpty()) return false;
    const QString& p = *node.path;
    // A path that already ends in a slash gets no second one, so "/" counts as above every
    // absolute path.
    return p == target || target.startsWith(p.endsWith(u'/') ? p : p + u'/');
}

// The volume's name as the volume layer gives it, the start-up volume without a label
// being "Computer"; else its mount point's last component, else the mount point.
QString volumeTitle(const VolumeInfo& v) {
    if (v.rootFileSystem && v.name == QLatin1String("this computer")) return QStringLiteral("Computer");
    if (!v.name.isEmpty()) return v.name;
    const QString last = lastComponent(v.root);
    return last.isEmpty() ? v.root : last;
}
}  // namespace

SidebarController::SidebarController(bool homeInLocations, QObject* parent)
    : QObject(parent),
      outline(new SidebarView),
      model(new SidebarModel(this)),
      rebuild_(new QTimer(this)),
      homeInLocations_(homeInLocations) {
    view_ = outline;
    outline->setModel(model);
    outline->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(outline, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = menuFor(outline->indexAt(at));
        if (!menu) return;
        openMenu = menu;
        menu->popup(outline->viewport()->mapToGlobal(at));
    });
    // Must follow setModel, which gives the view a new selection model.
    connect(outline->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
    // The two sections stay open.
    connect(outline, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (const SidebarNode* n = model->node(index); n && n->isHeader) outline->expand(index);
    });
    connect(model, &SidebarModel::listed, this, [this](SidebarNode* node) {
        // The weak reference yields null once its node is gone, so a late listing for a dropped
        // node does not resume the descent.
        if (revealing_ && revealing_->waitingFor.lock().get() == node) descend(node, revealing_->depth);
    });
    rebuild_->setSingleShot(true);
    // With a zero interval and a restart on each signal, a burst of mount changes ends in one
    // rebuild when the event loop is next reached.
    rebuild_->setInterval(0);
    connect(rebuild_, &QTimer::timeout, this, [this] { reloadRoots(); });
    MountWatcher& mounts = MountWatcher::shared();
    connect(&mounts, &MountWatcher::mounted, this, &SidebarController::volumesChanged);
    connect(&mounts, &MountWatcher::unmounted, this, &SidebarController::volumesChanged);
    connect(&Prefs::shared(), &Prefs::favouritesChanged, this, [this] { reloadRoots(); });
    reloadRoots();
}

SidebarController::~SidebarController() {
    // The outline belongs to the window it was placed in; one never placed is ours.
    if (view_ && !view_->parent()) delete view_;
}

// Brings paths to one spelling for comparing: absolute, without "." or ".." parts or a trailing
// slash. Symbolic links are not resolved, so a folder reached through a link keeps a path of its
// own.
QString SidebarController::standardPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void SidebarController::volumesChanged() { rebuild_->start(); }

std::vector<SidebarNode::Ref> SidebarController::locations() const {
    std::vector<VolumeTitles::Volume> volumes;
    for (const VolumeInfo& v : Volumes::all()) {
        // The start-up volume is browsed like any other; the system's own mounts are not.
        if (v.hidden && !v.rootFileSystem) continue;
        volumes.push_back({volumeTitle(v), standardPath(v.root)});
    }
    // Cards of one name are told apart by their size or where they are mounted.
    const std::vector<VolumeTitles::Title> titles = VolumeTitles::distinct(volumes);
    std::vector<SidebarNode::Ref> entries;
    // Titles and volumes are matched by position, so neither list may be reordered or filtered
    // between the two calls.
    for (size_t i = 0; i < volumes.size(); ++i) entries.push_back(SidebarNode::volume(titles[i], volumes[i].root));
    if (homeInLocations_) {
        const QString home = standardPath(QDir::homePath());
        // The home folder goes second, after the first volume, or first when there are no volumes.
        const auto at = entries.begin() + std::min<ptrdiff_t>(1, ptrdiff_t(entries.size()));
        entries.insert(at, SidebarNode::folder(lastComponent(home), home));
    }
    return entries;
}

// Rebuilds both sections from scratch and then walks back to the folder that was selected or being
// revealed.
void SidebarController::reloadRoots() {
    // A rebuild still pending is covered by this one.
    rebuild_->stop();
    // An unfinished reveal outranks the selection, which may rest on a folder halfway. While
    // "/data/photos/trips" waits for "/data/photos" to be listed, the latter is selected but the
    // former is kept.
    const std::optional<QString> keep = revealing_ ? std::optional<QString>(revealing_->target) : selectedPath();
    revealing_.reset();
    std::vector<SidebarNode::Ref> favourites;
    for (const QString& f : Prefs::shared().favourites()) {
        const QString path = standardPath(f);
        const QString title = lastComponent(path);
        favourites.push_back(SidebarNode::folder(title.isEmpty() ? path : title, path));
    }
    suppress_ = true;
    model->setRoots({SidebarNode::header(QStringLiteral("FAVOURITES"), std::move(favourites)),
                     SidebarNode::header(QStringLiteral("LOCATIONS"), locations())});
    suppress_ = false;
    for (int row = 0; row < model->rowCount(); ++row) outline->expand(model->index(row, 0));
    if (keep) reveal(*keep);
}

std::optional<QString> SidebarController::selectedPath() const {
    const QModelIndexList rows = outline->selectionModel()->selectedRows();
    const SidebarNode* n = rows.isEmpty() ? nullptr : model->node(rows.first());
    return n ? n->path : std::nullopt;
}

// Starts from the entry with the longest path that leads to the target: with "/" and
// "/data/photos" as entries, "/data/photos/trips" is reached from the second. Of equal paths the
// first wins, so a favourite is preferred to a location.
void SidebarController::reveal(const QString& folder) {
    const QString target = standardPath(folder);
    revealing_.reset();
    SidebarNode* start = nullptr;
    for (const SidebarNode::Ref& root : model->roots())
        for (const SidebarNode::Ref& entry : root->children())
            if (onPath(*entry, target) && (!start || entry->path->size() > start->path->size())) start = entry.get();
    if (!start) return;  // outside every entry: the selection stays
    revealing_ = Reveal{target, {}, 0};
    descend(start, 0);
}

// Opens folders from the given node towards the target and selects where it ends up. It needs
// revealing_ to be set, and is called again from the listed handler with the node and depth stored
// here.
void SidebarController::descend(SidebarNode* node, int depth) {
    const QString target = revealing_->target;
    while (depth < deepestReveal && node->path != target) {
        outline->expand(model->indexOf(node));
        if (!node->loaded) {
            // Its subfolders are on their way: it is selected meanwhile, and the descent
            // goes on from here when they arrive.
            revealing_->waitingFor = node->weak_from_this();
            revealing_->depth = depth;
            // Called after both fields are stored, since the listed handler compares its node with
            // waitingFor.
            model->list(node);
            select(node);
            return;
        }
        SidebarNode* next = nullptr;
        for (const SidebarNode::Ref& child : node->children())
            if (onPath(*child, target)) {
                next = child.get();
                break;
            }
        // No listed child leads further, for instance because the target no longer exists; the
        // deepest folder found is selected instead.
        if (!next) break;
        node = next;
        ++depth;
    }
    // The reveal counts as finished on the target, on a dead end and at the depth limit alike, so
    // later listings do not move the selection.
    revealing_.reset();
    select(node);
}

void SidebarController::select(SidebarNode* node) {
    const QModelIndex index = model->indexOf(node);
    if (!index.isValid()) return;
    // QTreeView's scrollTo opens collapsed parents, so without this test a folder the user closed
    // during a listing would spring open again.
    for (const SidebarNode* above = node->parent; above; above = above->parent)
        if (!outline->isExpanded(model->indexOf(above))) return;  // no row shows it
    // Keeps selectionChanged from calling onOpen and from cancelling the reveal in progress.
    suppress_ = true;
    outline->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    suppress_ = false;
    outline->scrollTo(index);
}

void SidebarController::selectionChanged() {
    if (suppress_) return;
    const std::optional<QString> folder = selectedPath();
    if (!folder) return;
    // Done before onOpen, so that a reveal started by the callback is not cancelled here.
    revealing_.reset();  // the user's choice wins over a reveal still under way
    if (onOpen) onOpen(*folder);
}

// Reaches only the entries directly under the two headers, and all that match, as one folder may
// be both a favourite and a location.
void SidebarController::relistEntry(const QString& folder) {
    const QString path = standardPath(folder);
    for (const SidebarNode::Ref& root : model->roots())
        for (const SidebarNode::Ref& entry : root->children())
            if (entry->path == path) model->relist(entry.get());
}

// Builds the menu for a row, or returns null for one without a path. The actions hold a copy of
// the path, not the node, because a rebuild may replace the nodes while the menu is open.
QMenu* SidebarController::menuFor(const QModelIndex& index) {
    const SidebarNode* n = model->node(index);
    if (!n || !n->path) return nullptr;
    const QString folder = *n->path;
    QStringList favourites;
    for (const QString& f : Prefs::shared().favourites()) favourites << standardPath(f);
    auto* menu = new QMenu(outline);
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<SidebarController> self(this);
    menu->addAction(favourites.contains(folder) ? QStringLiteral("Remove from Favourites")
                                                : QStringLiteral("Add to Favourites"),
                    this, [self, folder] {
                        if (self) self->toggleFavourite(folder);
                    });
    menu->addAction(QStringLiteral("Open in New Tab"), this, [self, folder] {
        if (self && self->onOpenInNewTab) self->onOpenInNewTab(folder);
    });
    menu->addAction(QStringLiteral("Show in File Manager"), this, [folder] { FileManager::reveal({folder}); });
    return menu;
}

// Compares in standard form but removes the entry as stored: "/data/photos/" in the list matches
// the folder "/data/photos". The folder itself is compared as given and must already be in that
// form. A new favourite goes to the end.
void SidebarController::toggleFavourite(const QString& folder) {
    QStringList favourites = Prefs::shared().favourites();
    const auto match = std::find_if(favourites.begin(), favourites.end(),
                                    [&](const QString& f) { return standardPath(f) == folder; });
    if (match != favourites.end())
        favourites.erase(match);
    else
        favourites << folder;
    // Every window's sidebar, this one's too, is rebuilt when the list is stored.
    Prefs::shared().setFavourites(favourites);
}
