/*
 * Shows one photo at a variable magnification and moves it by wheel, pinch or drag. The hidden
 * scroll bars hold the pan position: a changed value reaches scrollContentsBy, and
 * updateGeometryOfCanvas then places the canvas from the bars, the document size and the visible
 * area. The canvas paints itself from a pixmap scaled on a pool thread, or from the full image
 * until that pixmap arrives. Drags on the canvas go back through panBy, so they obey the same
 * scroll limits.
 */
#include "browser/WheelScrollView.h"
#include "platform/Queues.h"
#include <QGuiApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QThreadPool>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

CanvasView::CanvasView(WheelScrollView* scroll) : QWidget(scroll->viewport()), scroll_(scroll) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void CanvasView::setContents(const QImage& image) {
    image_ = image;
    scaled_ = QPixmap();
    scaledSize_ = QSize();
    pendingSize_ = QSize();
    // A copy still being scaled from the previous image is dropped on arrival, even when the new
    // image asks for the same size.
    ++generation_;
    update();
}

// Scaling a photo down takes a while: it runs off the main thread, and until it is ready
// the visible part is drawn straight from the image with linear filtering.
void CanvasView::requestScaledCopy(const QSize& pixels) {
    // Repaints keep coming while a copy is being scaled; this keeps each of them from starting the
    // same work again.
    if (pendingSize_ == pixels) return;
    pendingSize_ = pixels;
    const QImage source = image_;
    const quint64 generation = generation_;
    // Until the copy is ready, paint samples the visible part of the image itself.
    QThreadPool::globalInstance()->start([this, to = QPointer<QObject>(this), source, pixels, generation] {
        // The pool thread uses only the captured values. The members and the QPixmap are left to
        // the posted call, since pixmaps belong to the GUI thread.
        QImage copy = source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        postTo(to, [this, copy, pixels, generation] {
            if (generation_ != generation || pendingSize_ != pixels) return;  // a newer image or size
            scaled_ = QPixmap::fromImage(copy);
            scaledSize_ = pixels;
            update();
        });
    });
}

void CanvasView::paintEvent(QPaintEvent* event) {
    if (image_.isNull() || width() <= 0 || height() <= 0) return;
    QPainter p(this);
    const QRect exposed = event->rect();
    const qreal dpr = devicePixelRatioF();
    // Device pixels, so the copy is sharp on scaled displays: 800 points at a ratio of 1.5 give
    // 1200. The minimum of 1 keeps a sliver from asking for an empty copy.
    const QSize shownPixels(std::max(1, int(std::lround(width() * dpr))),
                            std::max(1, int(std::lround(height() * dpr))));
    // A copy is made only for reduction. Shown at its own size or larger, the image is drawn
    // directly, so no copy ever outgrows it in width.
    if (shownPixels.width() < image_.width()) {
        if (scaledSize_ != shownPixels) requestScaledCopy(shownPixels);
        if (scaledSize_ == shownPixels) {
            // The copy has one pixel per device pixel, so at a ratio of 2 an exposed x of 10
            // points starts at pixel 20.
            const QRectF source(exposed.x() * dpr, exposed.y() * dpr, exposed.width() * dpr,
                                exposed.height() * dpr);
            p.drawPixmap(QRectF(exposed), scaled_, source);
            return;
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Image pixels per point: 6000 pixels across 1500 points give 4, so 100 exposed points
        // read 400 pixels.
        const double sx = image_.width() / double(width()), sy = image_.height() / double(height());
        p.drawImage(QRectF(exposed), image_,
                    QRectF(exposed.x() * sx, exposed.y() * sy, exposed.width() * sx, exposed.height() * sy));
        return;
    }
    // Enlarged: only the visible part of the image is sampled, with linear filtering.
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double sx = image_.width() / double(width()), sy = image_.height() / double(height());
    p.drawImage(QRectF(exposed), image_,
                QRectF(exposed.x() * sx, exposed.y() * sy, exposed.width() * sx, exposed.height() * sy));
}

void CanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && canPan()) {
        lastDrag = event->globalPosition();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
    if (lastDrag) {
        // Global coordinates, because the canvas itself moves with each pan and would shift local
        // ones. Moving from 300 to 310 pans by -10, which lowers the scroll value and moves the
        // photo 10 to the right.
        const QPointF here = event->globalPosition();
        // The photo follows the pointer.
        scroll_->panBy(*lastDrag - here);
        lastDrag = here;
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (lastDrag) {
        lastDrag.reset();
        setCursor(canPan() ? Qt::OpenHandCursor : Qt::ArrowCursor);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && scroll_->onDoubleClick) {
        scroll_->onDoubleClick();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

WheelScrollView::WheelScrollView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The scroll bars stay hidden (overlay look); the wheel and dragging still pan.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas_ = new CanvasView(this);
    viewport()->setMouseTracking(false);
}

void WheelScrollView::setDocumentSize(const QSizeF& points) {
    doc_ = points;
    updateGeometryOfCanvas();
}

QRectF WheelScrollView::visibleDocumentRect() const {
    const QSizeF content = canvasSize();
    const QSizeF clip = clipSize();
    // A centred axis starts at a negative offset. A document of 800 at magnification 0.5 fills 400
    // of a 1000 wide area: x is -300, the result runs from -600 over 2000, and its centre is still
    // 400, the document's middle.
    const double x = content.width() <= clip.width() ? (content.width() - clip.width()) / 2
                                                     : horizontalScrollBar()->value();
    const double y = content.height() <= clip.height() ? (content.height() - clip.height()) / 2
                                                       : verticalScrollBar()->value();
    const double m = std::max(magnification_, 0.0001);
    return QRectF(x / m, y / m, clip.width() / m, clip.height() / m);
}

void WheelScrollView::setMagnification(double m, const QPointF& centre) {
    magnification_ = std::clamp(m, minMagnification, maxMagnification);
    // The ranges must fit the new magnification first, as a scroll bar clamps its value to its
    // range. For a centre of 1000 at magnification 2 in an 800 wide area, the value below is 2000
    // - 400 = 1600.
    updateGeometryOfCanvas();
    const QSizeF clip = clipSize();
    horizontalScrollBar()->setValue(int(std::lround(centre.x() * magnification_ - clip.width() / 2)));
    verticalScrollBar()->setValue(int(std::lround(centre.y() * magnification_ - clip.height() / 2)));
    updateGeometryOfCanvas();
}

void WheelScrollView::panBy(const QPointF& delta) {
    // The bars clamp the sum, so a pan stops at the photo's edge and does nothing on a centred
    // axis, whose range is 0 to 0.
    horizontalScrollBar()->setValue(int(std::lround(horizontalScrollBar()->value() + delta.x())));
    verticalScrollBar()->setValue(int(std::lround(verticalScrollBar()->value() + delta.y())));
}

// Scroll ranges follow the magnified document; a document narrower or lower than the
// visible area is centred on that axis.
void WheelScrollView::updateGeometryOfCanvas() {
    const QSizeF content = canvasSize();
    const QSize clip = clipSize().toSize();
    const int w = int(std::lround(content.width())), h = int(std::lround(content.height()));
    horizontalScrollBar()->setRange(0, std::max(0, w - clip.width()));
    horizontalScrollBar()->setPageStep(clip.width());
    verticalScrollBar()->setRange(0, std::max(0, h - clip.height()));
    verticalScrollBar()->setPageStep(clip.height());
    // Read after setRange, which may have clamped the value. A width of 400 in 1000 is placed at
    // 300; a width of 3000 scrolled to 250 is placed at -250.
    const int x = w <= clip.width() ? (clip.width() - w) / 2 : -horizontalScrollBar()->value();
    const int y = h <= clip.height() ? (clip.height() - h) / 2 : -verticalScrollBar()->value();
    canvas_->setGeometry(x, y, std::max(0, w), std::max(0, h));
}

void WheelScrollView::wheelEvent(QWheelEvent* event) {
    if (onWheel && onWheel(event)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

bool WheelScrollView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(event);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            // Remembered so that the end of a gesture that never zoomed does not call
            // onMagnifyEnded.
            pinching_ = true;
            const QRectF visible = visibleDocumentRect();
            // The gesture's value is a relative step: 0.05 at magnification 2 gives 2.1. The
            // middle of the visible area is held, not the point under the fingers.
            setMagnification(magnification_ * (1.0 + g->value()), visible.center());
            return true;
        }
        if (g->gestureType() == Qt::EndNativeGesture && pinching_) {
            pinching_ = false;
            if (onMagnifyEnded) onMagnifyEnded();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void WheelScrollView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateGeometryOfCanvas();
}

// The distances are ignored because the position is computed afresh from the bars, so no error can
// add up.
void WheelScrollView::scrollContentsBy(int, int) { updateGeometryOfCanvas(); }

// Serves the viewport around a photo smaller than it; double clicks on the photo itself go to the
// canvas.
void WheelScrollView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onDoubleClick) {
        onDoubleClick();
        return;
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}
