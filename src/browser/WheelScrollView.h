#pragma once
#include <QAbstractScrollArea>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QSizeF>
#include <functional>
#include <optional>

class WheelScrollView;

// The photo on the full view's stage: the document of a WheelScrollView, as large as the
// photo at the current magnification. It draws its image from a copy scaled once to the
// shown size, so panning even a 50-megapixel photo only copies pixels, and it pans the
// photo by dragging when `canPan` says the photo is larger than the visible area.
class CanvasView : public QWidget {
    Q_OBJECT
public:
    explicit CanvasView(WheelScrollView* scroll);
    std::function<bool()> canPan = [] { return false; };
    std::optional<QPointF> lastDrag;  // global position while a drag pans the photo

    // The shown image (its contents); a null image shows nothing.
    void setContents(const QImage& image);
    const QImage& contents() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void requestScaledCopy(const QSize& pixels);

    WheelScrollView* scroll_;
    QImage image_;
    QPixmap scaled_;
    QSize scaledSize_;
    QSize pendingSize_;
    quint64 generation_ = 0;
};

// The magnifying scroll view of the full view. Its document is the photo's size in points
// at magnification 1; a document smaller than the visible area stays centred. A wheel
// event goes to `onWheel` first and scrolls (pans) only when that declines it.
class WheelScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit WheelScrollView(QWidget* parent = nullptr);

    std::function<bool(QWheelEvent*)> onWheel;
    // A pinch ended.
    std::function<void()> onMagnifyEnded;
    std::function<void()> onDoubleClick;

    CanvasView* canvas() const { return canvas_; }
    void setDocumentSize(const QSizeF& points);
    double magnification() const { return magnification_; }
    double minMagnification = 0.02;
    double maxMagnification = 6.0;
    // Sets the magnification (within the limits) with a document point at the centre.
    void setMagnification(double m, const QPointF& centre);
    // The part of the document on screen, in document points.
    QRectF visibleDocumentRect() const;
    // The canvas frame in magnified points, and the clip view's bounds (what shows).
    QSizeF canvasSize() const { return doc_ * magnification_; }
    // The scroll bars never take room, so the clip view is the whole frame (also while
    // the view is hidden and its viewport not yet laid out).
    QSizeF clipSize() const { return QSizeF(contentsRect().size()); }
    // Pans by a distance in magnified points.
    void panBy(const QPointF& delta);

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void updateGeometryOfCanvas();

    CanvasView* canvas_;
    QSizeF doc_;
    double magnification_ = 1.0;
    bool pinching_ = false;
};
