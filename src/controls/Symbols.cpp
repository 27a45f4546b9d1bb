/*
 * Renders named SVG icons in a single colour and keeps the results in a cache. `SymbolView` paints
 * through `Symbols::paint`, which picks the size and pixel ratio and gets its picture from
 * `Symbols::image`.
 */
#include "controls/Symbols.h"
#include <QCache>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace Symbols {
QImage image(const QString& name, double pixels, const QColor& colour, double pixelRatio) {
    static QCache<QString, QImage> rendered(256);
    // Counted in device pixels: 16 at a ratio of 2 gives 32. At least 1, so the image is never
    // empty.
    const int side = std::max(1, int(std::lround(pixels * pixelRatio)));
    const QString key = name + u'|' + QString::number(side) + u'|' + QString::number(colour.rgba(), 16);
    if (const QImage* hit = rendered.object(key)) return *hit;
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const QString file = QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
    if (QFile::exists(file)) {
        QSvgRenderer svg(file);
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(0, 0, side, side));
        // Keep the shape, take the colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn multiplies the colour by the alpha already drawn, so edges stay smooth and a
        // half-transparent colour gives a half-transparent symbol.
        p.fillRect(out.rect(), colour);
    }
    // Set after painting, because a painter on an image with a ratio of 2 would scale the
    // coordinates above by 2.
    out.setDevicePixelRatio(pixelRatio);
    // The cache owns its copy and may delete it when full, so the caller gets a separate QImage.
    rendered.insert(key, new QImage(out));
    return out;
}

void paint(QPainter& painter, const QRectF& area, const QString& name, const QColor& colour) {
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double side = std::min(area.width(), area.height());
    const QImage picture = image(name, side, colour, ratio);
    // Centres a square on the shorter side: an area 20 by 12 gets a 12-point symbol with 4 points
    // free left and right.
    const QRectF target(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    painter.restore();
}
}  // namespace Symbols

SymbolView::SymbolView(const QString& name, double pixels, const QColor& colour, QWidget* parent)
    : QWidget(parent), name_(name), pixels_(pixels), colour_(colour) {
    const int side = int(std::ceil(pixels));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize SymbolView::sizeHint() const { return size(); }

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Symbols::paint(p, QRectF(rect()), name_, colour_);
}
