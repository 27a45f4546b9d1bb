#pragma once
#include "controls/GridCollectionView.h"
#include "browser/InfoPanel.h"
#include "browser/MediaViews.h"
#include "browser/WheelScrollView.h"
#include "library/PhotoItem.h"
#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// What the full view asks of the image pipeline and the metadata reader. Completions run
// on the main thread, and only while the full view lives; a null image means none.
struct FullViewServices {
    using ImageDone = std::function<void(const QImage& image, double milliseconds)>;
    // Images that can be shown at once, from memory.
    std::function<QImage(const PhotoItem&)> cachedPreview;
    std::function<QImage(const PhotoItem&)> cachedThumbnail;
    std::function<void(const PhotoRef&, int maxPixel, int priority, ImageDone)> preview;
    std::function<void(const PhotoRef&, ImageDone)> full;
    // Fills the pixel size and orientation of a photo whose metadata has not arrived yet.
    std::function<void(PhotoItem&)> readSize;
    // Run off the main thread.
    std::function<std::vector<std::pair<QString, QString>>(const PhotoRef&)> details;
    std::function<std::vector<float>(const QImage&)> histogram;
};

// One photo of the browser at a time, large, on a dark stage: a placeholder thumbnail,
// then a screen-sized preview, then the full-resolution image once the user zooms in far
// enough for the preview to look soft. Fill or eight fixed zoom levels, pinch, panning by
// dragging; animated GIFs and videos play in their own views. The information panel sits
// at the right, the filmstrip below.
class FullView : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<int, 8> zooms{15, 25, 33, 50, 66, 100, 150, 200};

    explicit FullView(FullViewServices services, QWidget* parent = nullptr);
    ~FullView() override;

    WheelScrollView* scroll;
    CanvasView* canvas;
    VideoPlayerView* player;
    AnimatedImageView* gifView;
    TagPill* pill;
    InfoPanel* info;
    // The filmstrip scrolls itself: it is also its own scroll view.
    GridCollectionView* filmstrip;
    QWidget* stage;

    std::function<void()> onBack;
    std::function<void(double milliseconds, const QString& source)> onDecoded;

    // The zoom shown: Fill, one of `zooms`, or the percentage a pinch ended at (the nearest
    // of `zooms` is then `index`).
    struct Zoom {
        bool fit = true;
        int index = 5;
        std::optional<int> percent;
        bool operator==(const Zoom&) const = default;
    };
    const Zoom& zoom() const { return zoom_; }
    // Shows the photo at another zoom, announced by zoomChanged.
    void setZoom(const Zoom& zoom);

    PhotoRef item;
    QImage image;
    bool showingFull = false;
    QSizeF docSize;
    bool recenter = true;
    int detailsToken = 0;

    // 282 / 0 and 96 / 0 points; the owner hides the parts it sets to 0.
    void setInfoWidth(int width);
    void setFilmHeight(int height);
    int infoWidth() const { return infoWidth_; }
    int filmHeight() const { return filmHeight_; }

    // Shows a photo, GIF or video, or clears the view with none.
    void display(const PhotoRef& photo);
    void applyZoom();
    void liveMagnifyEnded();
    // What the zoom label and the status line show: "Fill", "Fill · 43%" or "150%", and
    // nothing for a photo that cannot be zoomed.
    QString zoomText() const;
    // A still is shown, or on its way: not a GIF, a video or a stage left empty (a RAW
    // without a usable preview or thumbnail). Nothing offers to zoom otherwise.
    bool canZoom() const;
    // The magnification the photo is drawn at, once its zoom is applied; none for a GIF, a
    // video or no photo.
    std::optional<double> shownMagnification() const;
    bool canPan() const;
    int previewPixels() const;
    void refreshTag();
    // The backing scale: the window's, 2 without a window.
    double backingScale() const;

    void setServices(FullViewServices services) { services_ = std::move(services); }

Q_SIGNALS:
    // The zoom, or what Fill amounts to, changed: another zoom, photo or stage size, or
    // whether there is anything to zoom.
    void zoomChanged();
    // The filmstrip or the information panel was shown or hidden.
    void panelsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setDocSize(const PhotoItem& photo);
    void showVideoFrame(const PhotoRef& photo);
    void show(const QImage& image);
    void maybeLoadFull();
    void loadDetails(const PhotoRef& photo);
    void updatePanCursor();
    void layoutStage();
    double fillScale() const;
    void setCanvasContents(const QImage& image);
    // Tells the panel whether it may offer zoom, then announces zoomChanged.
    void announceZoom();

    FullViewServices services_;
    Zoom zoom_;
    // The zoom has been applied to the photo shown, so the scroll view's magnification is
    // the one it is drawn at.
    bool zoomShown_ = false;
    // The preview of the photo shown could not be made.
    bool previewFailed_ = false;
    int infoWidth_ = 282;
    int filmHeight_ = 96;
    QWidget* line_;
    // Keeps late answers off a view that is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
