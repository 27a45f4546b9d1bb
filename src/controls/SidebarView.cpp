/*
 * Draws the folder tree in the sidebar's own style and decides which clicks may change the
 * selection. For each row `drawRow` paints the selection shape first, then lets QTreeView go on to
 * `drawBranches` for the triangle and to `RowDelegate` for the text, so both lie on top of it.
 * Colours and fonts of the text come from the model's roles; the selection and triangle colours
 * come from the theme.
 */
#include "controls/SidebarView.h"
#include "controls/SidebarModel.h"
#include "controls/VolumeTitleFit.h"
#include "library/Palette.h"
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {
// A row's text: one line, cut at the end (a volume's keeps what tells it from others of
// its name), vertically centred; a header starts 10 points into its cell, a folder 2, and
// the text stops 6 points before the cell's end.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Does not call the base class, so the style adds no background, focus frame or selection of
    // its own. A row without a parent is taken as a header.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool header = !index.parent().isValid();
        const QRect cell = option.rect.adjusted(header ? 10 : 2, 0, -6, 0);
        const QFont font = index.data(Qt::FontRole).value<QFont>();
        p->save();
        p->setFont(font);
        p->setPen(index.data(Qt::ForegroundRole).value<QColor>());
        const QString text = shown(index, QFontMetrics(font), cell.width());
        p->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        p->restore();
    }

    // Asks the model for the node itself, because the parts of a volume's title are not offered
    // through `data`. With another kind of model the cast gives null and the display text is
    // simply cut at the end.
    static QString shown(const QModelIndex& index, const QFontMetrics& metrics, int width) {
        const auto* model = qobject_cast<const SidebarModel*>(index.model());
        const SidebarNode* node = model ? model->node(index) : nullptr;
        if (node && node->volumeTitle) return VolumeTitleFit::fitted(*node->volumeTitle, metrics, width);
        return metrics.elidedText(index.data().toString(), Qt::ElideRight, width);
    }

    // With the model's heights of 30 and 26, a header row takes 32 points and other rows 28.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        // Two points between rows, as the rows are drawn inset by one at top and bottom.
        return index.data(Qt::SizeHintRole).toSize() + QSize(0, 2);
    }
};
}  // namespace

SidebarView::SidebarView(QWidget* parent) : QTreeView(parent) {
    setItemDelegate(new RowDelegate(this));
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(14);
    // Headers are taller than folders, so the view must measure each row.
    setUniformRowHeights(false);
    setAnimated(false);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setViewportMargins(0, 8, 0, 8);
    setAutoFillBackground(true);
    QPalette pal = palette();
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase}) pal.setColor(role, Theme::sidebar());
    // Keeps the style's own highlight from showing over the rounded shape that `drawRow` paints.
    pal.setColor(QPalette::Highlight, Qt::transparent);
    pal.setColor(QPalette::HighlightedText, Theme::text2());
    setPalette(pal);
    viewport()->setPalette(pal);
}

void SidebarView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (selectionModel() && selectionModel()->isSelected(index)) {
        // Spans the whole viewport, so the shape is equally wide at every depth. For a 28-point
        // row it is 26 high and stops 8 points short of either side.
        const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height());
        QPainterPath shape;
        shape.addRoundedRect(QRectF(row).adjusted(8, 1, -8, -1), 6, 6);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(shape, Theme::cellSelected());
        painter->restore();
    }
    QTreeView::drawRow(painter, option, index);
}

// Replaces the style's branch drawing entirely. Asking `hasChildren` here also starts the folder's
// listing, so an unlisted folder has a triangle until it proves empty.
void SidebarView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    if (!index.parent().isValid() || !model() || !model()->hasChildren(index)) return;
    // The triangle sits in the last indentation step before the row's text.
    const QRectF box(rect.right() + 1 - indentation(), rect.top(), indentation(), rect.height());
    // With a 14-point step starting at x = 0, the centre is 7 and the triangle is drawn around 9,
    // nearer the text.
    const QPointF c = box.center() + QPointF(2, 0);
    QPainterPath triangle;
    if (isExpanded(index)) {
        triangle.moveTo(c + QPointF(-4, -2));
        triangle.lineTo(c + QPointF(4, -2));
        triangle.lineTo(c + QPointF(0, 3));
    } else {
        triangle.moveTo(c + QPointF(-2, -4));
        triangle.lineTo(c + QPointF(3, 0));
        triangle.lineTo(c + QPointF(-2, 4));
    }
    triangle.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(triangle, Theme::quiet());
    painter->restore();
}

// `NoUpdate` keeps the current selection, where the default command could clear or move it. An
// invalid index, such as empty space, passes the first test and is left to the later ones.
QItemSelectionModel::SelectionFlags SidebarView::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    if (index.isValid() && !(index.flags() & Qt::ItemIsSelectable)) return QItemSelectionModel::NoUpdate;
    // A right-click asks for the row's menu; it does not open the folder.
    if (event && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
        static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton)
        return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}
