#pragma once
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <optional>

class GridCollectionView;
class QPainter;

// One visible item of a GridCollectionView. Cells are plain objects painted by their view,
// not widgets, so that a grid of thousands stays cheap: only the cells on screen exist and
// they are reused as the view scrolls.
class GridCell {
public:
    virtual ~GridCell() = default;

    // The file the cell stands for between configuring and reuse; a late thumbnail is
    // only accepted while this still names its file.
    std::optional<QString> representedURL;

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    int item() const { return item_; }
    GridCollectionView* view() const;

    // The thumbnail; a null image clears the picture.
    void setPicture(const QImage& image);
    const QImage& picture() const { return picture_; }
    bool hasPicture() const { return !picture_.isNull(); }

    virtual void prepareForReuse();
    // Paints the cell into a rectangle of the given size at the painter's origin.
    virtual void paint(QPainter& painter, const QSizeF& size) const = 0;
    // Repaints this cell's part of its view.
    void update();

protected:
    virtual void updateSelection() {}
    // The picture fitted into `area` with its aspect ratio kept (with `fill`, covering it
    // and cropped to it), scaled once per size.
    void drawPicture(QPainter& painter, const QRectF& area, bool fill = false) const;

private:
    friend class GridCollectionView;
    // setPicture without asking for a repaint: for the view, while it paints the cell.
    void showPicture(const QImage& image);
    QPointer<GridCollectionView> view_;
    int item_ = -1;
    bool selected_ = false;
    QImage picture_;
    mutable QPixmap scaled_;
    mutable QSize scaledFor_;
};
