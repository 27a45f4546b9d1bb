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

namespace {
// `from` halved by averaging each 2 x 2 block, a mipmap level, written into `into` (whose
// memory is kept from one call to the next when the size stays). 32-bit pixels, premultiplied
// or opaque, so that the four channels average alike.
void halve(const QImage& from, QImage& into) {
    const int w = from.width() / 2, h = from.height() / 2;
    if (into.size() != QSize(w, h) || into.format() != from.format()) into = QImage(w, h, from.format());
    for (int y = 0; y < h; ++y) {
        const auto* top = reinterpret_cast<const quint32*>(from.constScanLine(2 * y));
        const auto* bottom = reinterpret_cast<const quint32*>(from.constScanLine(2 * y + 1));
        auto* out = reinterpret_cast<quint32*>(into.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const quint32 a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
            // Two channels at a time, each with room for the sum of four.
            const quint32 evens = ((a & 0x00ff00ff) + (b & 0x00ff00ff) + (c & 0x00ff00ff) + (d & 0x00ff00ff) + 0x00020002) >> 2;
            const quint32 odds = (((a >> 8) & 0x00ff00ff) + ((b >> 8) & 0x00ff00ff) + ((c >> 8) & 0x00ff00ff) + ((d >> 8) & 0x00ff00ff) + 0x00020002) >> 2;
            out[x] = (evens & 0x00ff00ff) | ((odds & 0x00ff00ff) << 8);
        }
    }
}

// A reduced copy, filtered as mipmapping does: the picture is halved into mipmap levels while
// it is at least twice the size asked for, and the last level drawn to size with one bilinear
// pass. The levels are made in two buffers kept for the next
// picture (main thread only), so a screen of new thumbnails allocates little but its results.
QImage reduce(const QImage& image, const QSize& pixels) {
    if (pixels.width() >= image.width()) return image;
    const bool wide = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage source = wide ? image : image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    static QImage levels[2];
    const QImage* level = &source;
    for (int next = 0; level->width() >= 2 * pixels.width() && level->height() >= 2 * pixels.height(); next ^= 1) {
        halve(*level, levels[next]);
        level = &levels[next];
    }
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), *level);
    return out;
}
}  // namespace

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
