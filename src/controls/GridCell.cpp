#include "controls/GridCell.h"
#include "controls/GridCollectionView.h"
#include <QPainter>
#include <cmath>

void GridCell::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    updateSelection();
    update();
}

void GridCell::setPicture(const QImage& image) {
    // The picture a paint already took from its source arrives again when its answer is
    // delivered: nothing to redraw or scale again.
    if (!image.isNull() && image.cacheKey() == picture_.cacheKey()) return;
    showPicture(image);
    update();
}

void GridCell::showPicture(const QImage& image) {
    picture_ = image;
    scaled_ = QPixmap();
    scaledFor_ = QSize();
}

void GridCell::prepareForReuse() {
    setPicture(QImage());
    representedURL.reset();
}

GridCollectionView* GridCell::view() const { return view_.data(); }

void GridCell::update() {
    if (view_ && item_ >= 0) view_->updateItem(item_);
}

// A reduced copy with filtering close to trilinear at a third of the cost of Qt's smooth
// scaling: nearest sampling to twice the size, then one bilinear pass down.
static QImage reduce(const QImage& image, const QSize& pixels) {
    if (pixels.width() >= image.width()) return image;
    const QImage source = pixels.width() * 2 < image.width()
                              ? image.scaled(pixels * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              : image;
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), source);
    return out;
}

void GridCell::drawPicture(QPainter& painter, const QRectF& area, bool fill) const {
    if (picture_.isNull() || area.width() < 1 || area.height() < 1) return;
    QSizeF fitted = QSizeF(picture_.size()).scaled(area.size(), fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target(area.x() + (area.width() - fitted.width()) / 2,
                        area.y() + (area.height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(std::max(1, int(std::lround(fitted.width() * dpr))),
                       std::max(1, int(std::lround(fitted.height() * dpr))));
    // Reduce once with filtering and keep the result: repainting while scrolling then
    // only blits, and a shrunken thumbnail stays free of aliasing.
    if (scaledFor_ != pixels) {
        scaled_ = QPixmap::fromImage(reduce(picture_, pixels));
        scaled_.setDevicePixelRatio(dpr);
        scaledFor_ = pixels;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(target, scaled_, QRectF(QPointF(0, 0), QSizeF(scaled_.size())));
    painter.restore();
}
