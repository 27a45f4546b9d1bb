#pragma once
#include <QTreeView>

// The folder tree as the sidebar draws it: section headers small and quiet, folders at
// 13 points, disclosure triangles of its own, and the selection as a rounded rectangle that
// looks the same whether or not the tree has the keyboard focus. Rows that cannot be
// selected (the headers, a loading row) leave the selection as it is when clicked, and so
// does a right-click, which only asks for the row's menu.
// Main thread only.
class SidebarView : public QTreeView {
    Q_OBJECT
public:
    explicit SidebarView(QWidget* parent = nullptr);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
};
