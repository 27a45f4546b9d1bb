/*
 * Serves the sidebar's folder tree to a Qt item view, listing a folder only when the view asks
 * about it. `rowCount` and `hasChildren` call `list`, which starts a background listing; the
 * answer goes to `arrived`, which swaps the loading row for the subfolders and emits `listed`. An
 * index carries a raw node pointer, while `roots_` and the parents' child lists own the nodes.
 * Whatever changes the result of `children()` in a shown tree therefore sits between matching
 * begin and end calls.
 */
#include "controls/SidebarModel.h"
#include "controls/PlainToolTip.h"
#include "controls/UiFont.h"
#include "library/Palette.h"
#include "library/Subfolders.h"
#include <QFileInfo>
#include <QSize>

// Takes over the entries and points them back at the header. The back pointer is raw, so parent
// and child do not keep each other alive.
SidebarNode::Ref SidebarNode::header(const QString& title, std::vector<Ref> entries) {
    auto n = std::make_shared<SidebarNode>();
    n->title = title;
    n->isHeader = true;
    for (const Ref& e : entries) e->parent = n.get();
    n->fixedChildren = std::move(entries);
    return n;
}

SidebarNode::Ref SidebarNode::folder(const QString& title, const QString& path) {
    auto n = std::make_shared<SidebarNode>();
    n->title = title;
    n->path = path;
    return n;
}

SidebarNode::Ref SidebarNode::volume(const VolumeTitles::Title& title, const QString& root) {
    Ref n = folder(title.text(), root);
    n->volumeTitle = title;
    return n;
}

const std::vector<SidebarNode::Ref>& SidebarNode::children() {
    static const std::vector<Ref> none;
    if (fixedChildren) return *fixedChildren;
    if (isLoadingRow || !path) return none;
    if (loaded) return cached;
    // The loading row is made once and kept, so repeated calls return the same node and `relist`
    // can show it again.
    if (loadingRow.empty()) {
        auto row = std::make_shared<SidebarNode>();
        row->title = QStringLiteral("Loading…");
        row->isLoadingRow = true;
        row->parent = this;
        loadingRow.push_back(row);
    }
    return loadingRow;
}

SidebarModel::SidebarModel(QObject* parent) : QAbstractItemModel(parent) {}

void SidebarModel::setRoots(std::vector<SidebarNode::Ref> roots) {
    // Replacing the roots can free the old nodes, so it happens inside a reset, which invalidates
    // the indexes that point at them.
    beginResetModel();
    roots_ = std::move(roots);
    endResetModel();
}

SidebarNode* SidebarModel::node(const QModelIndex& index) const {
    return index.isValid() ? static_cast<SidebarNode*>(index.internalPointer()) : nullptr;
}

// Searches the siblings, since a node does not store its row. A node that is not among its
// parent's current children gives an invalid index, which `arrived` and `relist` take as gone.
QModelIndex SidebarModel::indexOf(const SidebarNode* n) const {
    if (!n) return {};
    const std::vector<SidebarNode::Ref>& siblings = n->parent ? n->parent->children() : roots_;
    for (size_t row = 0; row < siblings.size(); ++row)
        if (siblings[row].get() == n) return createIndex(int(row), 0, const_cast<SidebarNode*>(n));
    return {};
}

void SidebarModel::list(SidebarNode* n) {
    if (!n || !n->path || n->fixedChildren || n->loaded || n->listing) return;
    // Set before the request, so that repeated calls from `rowCount` and `hasChildren` start only
    // one listing.
    n->listing = true;
    std::weak_ptr<SidebarNode> weak = n->weak_from_this();
    // The answer must match this number: if `relist` raises it from 0 to 1 meanwhile, the answer
    // for 0 is dropped.
    const int generation = n->generation;
    Subfolders::listInBackground(*n->path, this, [this, weak, generation](const QStringList& folders) {
        const auto alive = weak.lock();
        if (alive && alive->generation == generation) arrived(weak, folders);
    });
}

void SidebarModel::arrived(const std::weak_ptr<SidebarNode>& weak, const QStringList& folders) {
    const SidebarNode::Ref n = weak.lock();
    const QModelIndex at = indexOf(n.get());
    if (!at.isValid()) return;  // no longer in the tree
    // The loading row goes, then the subfolders come.
    beginRemoveRows(at, 0, 0);
    n->listing = false;
    // From here `children()` returns `cached` instead of the loading row, so `cached` must be
    // empty to match the one row removed.
    n->loaded = true;
    n->cached.clear();
    endRemoveRows();
    if (!folders.isEmpty()) {
        std::vector<SidebarNode::Ref> nodes;
        for (const QString& f : folders) {
            nodes.push_back(SidebarNode::folder(QFileInfo(f).fileName(), f));
            nodes.back()->parent = n.get();
        }
        // The last row is inclusive: three subfolders are rows 0 to 2.
        beginInsertRows(at, 0, int(nodes.size()) - 1);
        n->cached = std::move(nodes);
        endInsertRows();
    }
    Q_EMIT listed(n.get());
}

// Passes through an empty state, so that each step agrees with `children()`: of five subfolders,
// rows 0 to 4 go, then the loading row comes as row 0.
void SidebarModel::relist(SidebarNode* n) {
    const QModelIndex at = indexOf(n);
    if (!at.isValid() || !n->path || n->fixedChildren) return;
    const int rows = int(n->children().size());
    if (rows > 0) {
        beginRemoveRows(at, 0, rows - 1);
        n->loaded = true;  // listed as empty, for a moment
        n->cached.clear();
        endRemoveRows();
    }
    beginInsertRows(at, 0, 0);
    n->loaded = false;
    // Cleared so that `list` below does not return early when a listing was already under way.
    n->listing = false;
    ++n->generation;
    endInsertRows();
    list(n);
}

QModelIndex SidebarModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    SidebarNode* p = node(parent);
    const std::vector<SidebarNode::Ref>& children = p ? p->children() : roots_;
    if (row >= int(children.size())) return {};
    return createIndex(row, 0, children[size_t(row)].get());
}

QModelIndex SidebarModel::parent(const QModelIndex& child) const {
    const SidebarNode* n = node(child);
    return n && n->parent ? indexOf(n->parent) : QModelIndex();
}

int SidebarModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    SidebarNode* p = node(parent);
    if (!p) return int(roots_.size());
    const_cast<SidebarModel*>(this)->list(p);
    return int(p->children().size());
}

bool SidebarModel::hasChildren(const QModelIndex& parent) const {
    SidebarNode* p = node(parent);
    if (!p) return !roots_.empty();
    if (p->fixedChildren) return !p->fixedChildren->empty();
    if (p->isLoadingRow || !p->path) return false;
    // Until the listing is back, a folder may have subfolders.
    const_cast<SidebarModel*>(this)->list(p);
    return !p->loaded || !p->cached.empty();
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
    const SidebarNode* n = node(index);
    if (!n) return {};
    switch (role) {
    case Qt::DisplayRole:
        return n->title;
    case Qt::ToolTipRole:
        return n->path ? QVariant(plainToolTip(*n->path)) : QVariant();
    case Qt::FontRole:
        return n->isHeader ? UiFont::font(11, QFont::DemiBold) : UiFont::font(13);
    case Qt::ForegroundRole:
        return n->isHeader || n->isLoadingRow ? Theme::quiet() : Theme::text2();
    case Qt::SizeHintRole:
        return QSize(0, n->isHeader ? 30 : 26);
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const {
    const SidebarNode* n = node(index);
    if (!n) return Qt::NoItemFlags;
    if (n->isHeader || n->isLoadingRow) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
