#pragma once
#include "library/VolumeTitles.h"
#include <QAbstractItemModel>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// One row of the folder tree: a section header, a folder, or the "Loading…" row shown under
// a folder while its subfolders are being listed.
struct SidebarNode : std::enable_shared_from_this<SidebarNode> {
    using Ref = std::shared_ptr<SidebarNode>;
    QString title;
    std::optional<QString> path;   // the folder; none for headers and the loading row
    // A volume's title in its parts, so that a narrow row keeps what tells it apart.
    std::optional<VolumeTitles::Title> volumeTitle;
    bool isHeader = false;
    bool isLoadingRow = false;
    // The entries of a section, given when it is made; none for folders, whose children are
    // their subfolders, listed the first time they are needed.
    std::optional<std::vector<Ref>> fixedChildren;
    bool loaded = false;           // the subfolders have been listed into `cached`
    bool listing = false;          // a listing is under way
    int generation = 0;            // listings of an earlier generation are dropped
    std::vector<Ref> cached;
    SidebarNode* parent = nullptr;
    std::vector<Ref> loadingRow;   // the only child until the listing arrives

    static Ref header(const QString& title, std::vector<Ref> entries);
    static Ref folder(const QString& title, const QString& path);
    static Ref volume(const VolumeTitles::Title& title, const QString& root);
    // The children as shown now: the fixed ones, the listed subfolders, or the loading row.
    const std::vector<Ref>& children();
};

// The tree of the sidebar over two section headers. A folder's subfolders are listed off
// the main thread the first time the tree asks about them (to draw its disclosure
// triangle or to show it expanded); until they arrive the folder has one child, the
// loading row, which the listing then replaces. A folder that turns out to have none loses
// its triangle. Main thread only; a listing that arrives after the tree was rebuilt is
// dropped.
class SidebarModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit SidebarModel(QObject* parent = nullptr);

    // Replaces the whole tree; every folder starts unlisted.
    void setRoots(std::vector<SidebarNode::Ref> roots);
    const std::vector<SidebarNode::Ref>& roots() const { return roots_; }

    SidebarNode* node(const QModelIndex& index) const;
    QModelIndex indexOf(const SidebarNode* node) const;
    // Starts listing a folder's subfolders unless they are listed or being listed.
    void list(SidebarNode* node);
    // Lists a folder afresh: its subfolders go and are listed again.
    void relist(SidebarNode* node);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override { return 1; }
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // A folder's subfolders arrived (possibly none).
    void listed(SidebarNode* node);

private:
    void arrived(const std::weak_ptr<SidebarNode>& node, const QStringList& folders);

    std::vector<SidebarNode::Ref> roots_;
};
