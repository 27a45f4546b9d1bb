/*
 * Draws the two kinds of photo cell and decides where the parts of a grid cell sit. configure and
 * setTag store what to show and ask for an update; paint later reads that state, takes its
 * rectangles from layout and leaves the picture itself to drawPicture. The shortened name is
 * worked out inside paint and kept in mutable fields, so it has to be marked stale when the name
 * changes. The filmstrip cell has no name or badge and derives its geometry from the cell size
 * alone.
 */
#include "browser/ThumbCell.h"
#include "library/Palette.h"
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

ThumbCell::Layout ThumbCell::layout(const QSizeF& size) {
    const qreal w = size.width(), h = size.height();
    const qreal iw = std::max<qreal>(w - 16, 10);
    const qreal pictureHeight = std::max<qreal>(h - 48, 10);
    // The parts are measured from the bottom edge; flip them into top-left coordinates.
    auto fromBottom = [h](qreal x, qreal y, qreal width, qreal height) {
        return QRectF(x, h - y - height, width, height);
    };
    Layout l;
    l.tagBar = fromBottom(8, 8, iw, 5);
    l.name = fromBottom(8, 17, iw, 17);
    l.picture = fromBottom(8, 40, iw, pictureHeight);
    // Measuring h - 28 up from the bottom keeps the badge 12 below the top whatever the height: at
    // h = 148, y is 148 - 120 - 16 = 12.
    l.badge = fromBottom(12, h - 28, 52, 16);
    return l;
}

void ThumbCell::configure(const PhotoItem& photo, std::optional<QColor> tagColour) {
    representedURL = photo.path;
    // Compare before name_ is replaced. A line is at least 10 wide, so -1 matches no width and the
    // next paint shortens the new name.
    if (name_ != photo.name) elidedFor_ = -1;
    name_ = photo.name;
    setTag(tagColour);
    if (photo.kind == MediaKind::gif)
        badge_ = QStringLiteral(" GIF");
    else if (photo.kind == MediaKind::video)
        badge_ = QStringLiteral(" \u25B6 ") + photo.ext;
    else
        badge_.clear();
    update();
}

void ThumbCell::setTag(std::optional<QColor> colour) {
    tagColour_ = colour.value_or(Theme::tagTrack());
    update();
}

void ThumbCell::paint(QPainter& p, const QSizeF& size) const {
    const Layout l = layout(size);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF frame = QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(isSelected() ? QPen(Theme::text(), 1) : Qt::NoPen);
    p.setBrush(isSelected() ? Theme::cellSelected() : Theme::cell());
    p.drawRoundedRect(frame, 6, 6);

    drawPicture(p, l.picture);

    p.setPen(Qt::NoPen);
    p.setBrush(tagColour_);
    p.drawRoundedRect(l.tagBar, 2.5, 2.5);

    QFont font = p.font();
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    p.setFont(font);
    p.setPen(isSelected() ? Theme::text() : Theme::text2());
    if (elidedFor_ != l.name.width()) {
        elided_ = QFontMetricsF(font).elidedText(name_, Qt::ElideMiddle, l.name.width());
        elidedFor_ = l.name.width();
    }
    p.drawText(l.name, Qt::AlignHCenter | Qt::AlignVCenter, elided_);

    if (!badge_.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 178));
        p.drawRoundedRect(l.badge, 3, 3);
        QFont small = font;
        small.setPixelSize(11);  // 10.5 rounded for pixel sizes
        small.setWeight(QFont::Medium);
        p.setFont(small);
        p.setPen(Theme::text());
        p.drawText(l.badge.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, badge_);
    }
}

void FilmCell::setTag(std::optional<QColor> colour) {
    tagColour_ = colour;
    update();
}

void FilmCell::paint(QPainter& p, const QSizeF& size) const {
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF bounds(QPointF(0, 0), size);
    QPainterPath clip;
    clip.addRoundedRect(bounds, 4, 4);
    // The rounded clip applies to the picture and the strip only; restore lifts it before the
    // selection outline is drawn.
    p.save();
    p.setClipPath(clip);
    p.fillRect(bounds, QColor(17, 17, 17));
    drawPicture(p, bounds.adjusted(2, 2, -2, -2));
    if (tagColour_) p.fillRect(QRectF(0, size.height() - 4, size.width(), 4), *tagColour_);
    p.restore();
    if (isSelected()) {
        p.setPen(QPen(Theme::text(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), 4, 4);
    }
}
