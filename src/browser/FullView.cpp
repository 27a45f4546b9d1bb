/*
 * Shows one photo, GIF or video on a stage where a zoomable canvas, a player and a GIF view lie
 * over each other. display() makes the photo the current `item`, puts up what memory holds and
 * asks the services for better; late answers are checked against `item`, the image's key or the
 * details token before they are used. A still gets its document size from setDocSize, and
 * applyZoom turns the chosen zoom into a magnification of that size. Pinches come the other way:
 * liveMagnifyEnded records the magnification they reached. Both end in announceZoom, whose signal
 * tells listeners to read zoomText again.
 */
#include "browser/FullView.h"
#include "browser/ThumbCell.h"
#include "library/Palette.h"
#include "platform/Queues.h"
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

namespace {
// lround takes halves away from zero, so 12.5 becomes 13.
int roundHalfAway(double v) { return int(std::lround(v)); }
}  // namespace

FullView::FullView(FullViewServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setAttribute(Qt::WA_StyledBackground, true);
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::stage());
    setPalette(pal);
    setAutoFillBackground(true);

    stage = new QWidget;
    stage->setAutoFillBackground(true);
    stage->setPalette(pal);
    stage->installEventFilter(this);
    info = new InfoPanel;
    info->setFixedWidth(infoWidth_);
    line_ = new QWidget;
    line_->setFixedHeight(1);
    line_->setAutoFillBackground(true);
    QPalette linePal = pal;
    linePal.setColor(QPalette::Window, Theme::line());
    line_->setPalette(linePal);

    filmstrip = new GridCollectionView(GridCollectionView::Direction::horizontal);
    filmstrip->setFixedHeight(filmHeight_);
    filmstrip->setBackgroundColour(Theme::stage());
    filmstrip->setItemSpacing(6);
    filmstrip->setLineSpacing(6);
    filmstrip->setSectionInsets(QMargins(8, 8, 8, 8));
    filmstrip->setAllowsMultipleSelection(false);
    filmstrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    filmstrip->registerCell(FilmCell::id, [] { return std::make_shared<FilmCell>(); });

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(stage, 1);
    top->addWidget(info);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(top, 1);
    column->addWidget(line_);
    column->addWidget(filmstrip);

    // The stage has no layout: the scroll view, player, GIF view and pill are overlapping children
    // that layoutStage places by hand.
    scroll = new WheelScrollView(stage);
    scroll->viewport()->setAutoFillBackground(true);
    scroll->viewport()->setPalette(pal);
    canvas = scroll->canvas();
    scroll->onMagnifyEnded = [this] { liveMagnifyEnded(); };
    scroll->onDoubleClick = [this] { if (onBack) onBack(); };
    // The stage's widgets are destroyed by the QWidget base, after this class's own members are
    // gone. The expired pointer then keeps canPan from reading them.
    std::weak_ptr<bool> alive = alive_;
    canvas->canPan = [this, alive] { return !alive.expired() && canPan(); };

    player = new VideoPlayerView(stage);
    player->hide();
    gifView = new AnimatedImageView(stage);
    gifView->hide();
    pill = new TagPill(stage);
}

FullView::~FullView() { *alive_ = false; }

void FullView::setInfoWidth(int width) {
    infoWidth_ = width;
    info->setFixedWidth(width);
    info->setVisible(width > 0);
    Q_EMIT panelsChanged();
}

void FullView::setFilmHeight(int height) {
    filmHeight_ = height;
    filmstrip->setFixedHeight(height);
    filmstrip->setVisible(height > 0);
    Q_EMIT panelsChanged();
}

bool FullView::eventFilter(QObject* watched, QEvent* event) {
    // The stage is watched rather than this view, because hiding a panel resizes the stage while
    // the view keeps its size.
    if (watched == stage && event->type() == QEvent::Resize) {
        layoutStage();
        // Fill follows every change of the stage's size.
        if (zoom_.fit && item) applyZoom();
    }
    return QWidget::eventFilter(watched, event);
}

void FullView::layoutStage() {
    const QRect r = stage->rect();
    scroll->setGeometry(r);
    player->setGeometry(r);
    gifView->setGeometry(r);
    // The pill's width follows its text, within the stage; over a video it stands above
    // the player's controls.
    const QSize pillSize(std::min(pill->sizeHint().width(), std::max(0, r.width() - 28)), pill->sizeHint().height());
    // QRect::bottom() is one less than the true edge, hence the + 1. On a stage 600 high the pill
    // ends at 599 + 1 - 14 = 586, or at 546 over a player whose controls are 40 high.
    const int bottom = r.bottom() + 1 - 14 - (player->isVisibleTo(stage) ? player->controlsHeight() : 0);
    pill->setGeometry(QRect(QPoint(r.right() + 1 - 14 - pillSize.width(), bottom - pillSize.height()), pillSize));
    pill->raise();
}

void FullView::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

double FullView::backingScale() const {
    return window() && window()->windowHandle() ? window()->windowHandle()->devicePixelRatio() : 2.0;
}

void FullView::setCanvasContents(const QImage& img) { canvas->setContents(img); }

// A failed preview alone does not rule zooming out: a thumbnail standing in on the canvas can
// still be zoomed.
bool FullView::canZoom() const {
    return item && item->kind != MediaKind::gif && item->kind != MediaKind::video && !scroll->isHidden() &&
           !(previewFailed_ && canvas->contents().isNull());
}

void FullView::announceZoom() {
    info->setZoomable(canZoom());
    Q_EMIT zoomChanged();
}

// PhotoRefs compare by identity, so showing the same photo again only refreshes its tag and keeps
// its zoom, image and pending requests. For another photo, `item` is set before any request is
// made, since the answers are tested against it.
void FullView::display(const PhotoRef& photo) {
    if (!photo) {
        item.reset();
        zoomShown_ = false;
        setCanvasContents(QImage());
        player->clear();
        gifView->clear();
        announceZoom();  // nothing shown: no figure
        return;
    }
    if (photo == item) {
        refreshTag();
        return;
    }
    item = photo;
    zoomShown_ = false;
    player->clear();
    gifView->clear();
    showingFull = false;
    previewFailed_ = false;
    image = QImage();
    zoom_.percent.reset();  // announced by the applyZoom below
    refreshTag();
    const bool still = photo->kind != MediaKind::gif && photo->kind != MediaKind::video;
    // A still's size is known before its details are read, whether its metadata has
    // arrived or not.
    if (still && photo->pixelWidth == 0 && services_.readSize) services_.readSize(*photo);
    // Comes after readSize, so that the copy made for the worker includes a size filled in just
    // before.
    loadDetails(photo);
    // The histogram belongs to the image shown: none until this photo's preview arrives,
    // and none at all when it cannot be decoded.
    info->histogram->bins.clear();
    info->histogram->update();
    if (photo->kind == MediaKind::gif) {
        scroll->hide();
        player->hide();
        gifView->show();
        layoutStage();
        gifView->setFile(photo->path);
        announceZoom();  // a GIF has no zoom figure
        return;
    }
    if (photo->kind == MediaKind::video) {
        scroll->hide();
        gifView->hide();
        player->show();
        // Has to follow show(): layoutStage lifts the pill above the controls only when the player
        // counts as visible.
        layoutStage();
        player->setSource(photo->url());
        showVideoFrame(photo);
        announceZoom();  // nor has a video
        return;
    }
    scroll->show();
    player->hide();
    gifView->hide();
    layoutStage();
    setDocSize(*photo);
    // Starts a new photo at its middle even at a fixed zoom; applyZoom clears the flag once it has
    // used it.
    recenter = true;
    const QImage cached = services_.cachedPreview ? services_.cachedPreview(*photo) : QImage();
    if (!cached.isNull()) {
        show(cached);
        if (onDecoded) onDecoded(0, QStringLiteral("cached"));
    } else {
        // The thumbnail stands in, stretched, until the preview arrives.
        setCanvasContents(services_.cachedThumbnail ? services_.cachedThumbnail(*photo) : QImage());
        if (services_.preview) {
            services_.preview(photo, previewPixels(), 8, [this, photo](const QImage& img, double ms) {
                // Leaving a photo and coming back can leave two preview requests running. The
                // later answer may then arrive after full resolution was asked for, and must not
                // replace the sharper image.
                if (item != photo || showingFull) return;
                if (img.isNull()) {
                    previewFailed_ = true;
                    return announceZoom();  // with no stand-in either, the stage stays empty
                }
                show(img);
                if (onDecoded) onDecoded(ms, QStringLiteral("decoded"));
            });
        }
    }
    applyZoom();
}

// Until the user plays it, a video shows a frame the decoder made: the in-memory thumbnail
// at once, then the screen-sized frame from the preview road.
void FullView::showVideoFrame(const PhotoRef& photo) {
    const QImage cached = services_.cachedPreview ? services_.cachedPreview(*photo) : QImage();
    player->setPoster(!cached.isNull() ? cached
                      : services_.cachedThumbnail ? services_.cachedThumbnail(*photo) : QImage());
    if (!cached.isNull() || !services_.preview) return;
    QPointer<FullView> self(this);
    services_.preview(photo, previewPixels(), 8, [self, photo](const QImage& img, double) {
        // A frame that could not be made leaves the earlier poster in place.
        if (self && self->item == photo && !img.isNull()) self->player->setPoster(img);
    });
}

// Sizes the document in points so that magnification 1 draws one image pixel per device pixel.
// Orientations 5 to 8 swap the sides: 6000 × 4000 with orientation 6 at scale 2 becomes 2000 ×
// 3000 points. An unknown size falls back to 3000 × 2000 pixels, which keeps the divisions in
// fillScale valid until show() learns the real one.
void FullView::setDocSize(const PhotoItem& photo) {
    const double scale = backingScale();
    const bool turned = photo.orientation >= 5 && photo.orientation <= 8;
    double w = turned ? photo.pixelHeight : photo.pixelWidth;
    double h = turned ? photo.pixelWidth : photo.pixelHeight;
    if (w < 1) w = 3000;
    if (h <= 0) h = 2000;
    docSize = QSizeF(w / scale, h / scale);
    scroll->setDocumentSize(docSize);
}

void FullView::show(const QImage& img) {
    setCanvasContents(img);
    image = img;
    if (item && item->pixelWidth == 0) {
        // The image tells the size the file would not: lay it out by that size at once, so
        // the magnification and every zoom label agree with it.
        const double scale = backingScale();
        docSize = QSizeF(img.width() / scale, img.height() / scale);
        scroll->setDocumentSize(docSize);
        applyZoom();
    }
    if (services_.histogram) {
        auto histogram = services_.histogram;
        const QImage shown = img;
        // The pool thread uses its own copies of the function and the image; the panel is touched
        // only in the function handed to postTo.
        utilityPool().start([this, to = QPointer<QObject>(this), histogram, shown] {
            std::vector<float> bins = histogram(shown);
            postTo(to, [this, shown, bins = std::move(bins)] {
                // Copies of a QImage that share their pixels have the same cacheKey, so this tells
                // whether the image is still the one measured without comparing pixels.
                if (image.cacheKey() != shown.cacheKey()) return;  // another image by now
                info->histogram->bins = bins;
                info->histogram->update();
            });
        });
    }
    maybeLoadFull();
}

void FullView::maybeLoadFull() {
    if (!item || showingFull || image.isNull()) return;
    if (item->kind == MediaKind::gif || item->kind == MediaKind::video) return;
    // Width of the drawn photo in device pixels. A document 3000 points wide at magnification 0.5
    // and scale 2 covers 3000 pixels, so a preview 2000 wide, good up to 2160, is too coarse; at
    // 0.35 it covers 2100 and the preview stays.
    const double shownPixels = scroll->magnification() * docSize.width() * backingScale();
    if (!(shownPixels > image.width() * 1.08)) return;
    // Set when the image is asked for, not when it arrives, so further zoom steps do not ask
    // again. display() resets it for the next photo.
    showingFull = true;
    if (!services_.full) return;
    const PhotoRef photo = item;
    services_.full(photo, [this, photo](const QImage& img, double ms) {
        if (item != photo || img.isNull()) return;
        // The document size stays as it is, so swapping in the sharper image moves neither the
        // zoom nor the position.
        setCanvasContents(img);
        image = img;
        if (onDecoded) onDecoded(ms, QStringLiteral("full resolution"));
    });
}

double FullView::fillScale() const {
    if (docSize.width() <= 0 || docSize.height() <= 0) return 0;
    // The tighter side decides, so the whole photo fits: 2000 × 3000 points in 1200 × 800 gives
    // min(0.6, 0.267) = 0.267.
    return std::min(scroll->width() / docSize.width(), scroll->height() / docSize.height());
}

void FullView::applyZoom() {
    // The stage may have been resized while hidden, without a resize event.
    if (scroll->geometry() != stage->rect()) layoutStage();
    if (docSize.width() > 0 && scroll->width() > 0 && !scroll->isHidden()) {
        const double fill = fillScale();
        const double target = zoom_.fit ? fill : zooms[size_t(zoom_.index)] / 100.0;
        // Lowered before the magnification is set, or a very large photo could not reach Fill:
        // 15000 points across a 1200-point view needs 0.08.
        scroll->minMagnification = std::min(0.1, fill);
        // A change between fixed zooms keeps the middle of the part in view; Fill and a new photo
        // use the middle of the document.
        const QPointF centre = (zoom_.fit || recenter)
                                   ? QPointF(docSize.width() / 2, docSize.height() / 2)
                                   : scroll->visibleDocumentRect().center();
        recenter = false;
        scroll->setMagnification(target, centre);
        zoomShown_ = true;
        info->setZoom(zoom_.index, zoom_.fit);
        maybeLoadFull();
        updatePanCursor();
    }
    // Announced even when nothing could be applied, because whether the photo can be zoomed may
    // have changed.
    announceZoom();
}

void FullView::setZoom(const Zoom& zoom) {
    zoom_ = zoom;
    // Keeps the index usable in `zooms`: 9 becomes 7, which is 200%. applyZoom goes by the index
    // and not by `percent`, so a stored pinch of 72% with index 4 is drawn at 66%.
    zoom_.index = std::clamp(zoom_.index, 0, int(zooms.size()) - 1);
    applyZoom();
}

// Records a pinch without changing the magnification. Ending at 0.72 gives 72%, nearest to 66, so
// index 4 is kept as the level to step from. A tie keeps the lower level: 29 lies 4 from both 25
// and 33 and picks 25.
void FullView::liveMagnifyEnded() {
    const double p = scroll->magnification() * 100;
    int best = 0;
    for (int i = 1; i < int(zooms.size()); ++i)
        if (std::abs(zooms[i] - p) < std::abs(zooms[best] - p)) best = i;
    zoom_ = Zoom{false, best, roundHalfAway(p)};
    // -1 matches no fixed level, since the pinch may have ended between two.
    info->setZoom(-1, false);
    maybeLoadFull();
    updatePanCursor();
    announceZoom();
}

std::optional<double> FullView::shownMagnification() const {
    if (!item || !zoomShown_ || scroll->isHidden()) return std::nullopt;
    return scroll->magnification();
}

// The figure is the magnification the photo is drawn at, so it tells the truth where the
// scroll view's limits hold Fill back (a tiny photo), and there is none where nothing can
// be zoomed: a GIF, a video, an empty stage.
QString FullView::zoomText() const {
    // Without an item the text goes on to the chosen zoom instead: "Fill", the pinched percentage
    // or the fixed level.
    if (item && !canZoom()) return {};
    const std::optional<double> shown = shownMagnification();
    if (zoom_.fit && !shown) return QStringLiteral("Fill");
    const int percent = shown ? roundHalfAway(*shown * 100)
                        : zoom_.percent ? *zoom_.percent
                                        : zooms[size_t(zoom_.index)];
    return (zoom_.fit ? QStringLiteral("Fill \u00B7 ") : QString()) + QString::number(percent) + QStringLiteral("%");
}

bool FullView::canPan() const {
    if (zoom_.fit || scroll->isHidden() || docSize.width() <= 0) return false;
    const QSizeF frame = scroll->canvasSize();
    const QSizeF clip = scroll->clipSize();
    // The margin of 2 ignores a negligible overflow: 1201 in a width of 1200 does not count as
    // something to pan.
    return frame.width() > clip.width() + 2 || frame.height() > clip.height() + 2;
}

void FullView::updatePanCursor() {
    const bool pan = canPan();
    canvas->setCursor(pan ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

int FullView::previewPixels() const {
    const double longer = std::max(stage->width(), stage->height()) * backingScale();
    // A stage 900 points long at scale 2 asks for 1800 pixels; 600 points would give 1200 and is
    // raised to 1600, and 2000 points would give 4000 and is cut to 3400.
    return int(std::clamp(longer, 1600.0, 3400.0));
}

void FullView::loadDetails(const PhotoRef& photo) {
    // Each call takes a new number, so rows read for an earlier photo find a different token and
    // are dropped, whatever order the workers finish in.
    const int token = ++detailsToken;
    if (!services_.details) return;
    auto details = services_.details;
    // The worker reads a copy: the main thread may fill in the photo's metadata meanwhile.
    const PhotoRef copy = std::make_shared<PhotoItem>(*photo);
    userInitiatedPool().start([this, to = QPointer<QObject>(this), details, copy, token] {
        auto rows = details(copy);
        postTo(to, [this, token, rows = std::move(rows)] {
            if (detailsToken == token) info->setDetails(rows);
        });
    });
}

void FullView::refreshTag() {
    const int tag = item ? item->tag : 0;
    pill->set(tag);
    info->setShownTag(tag);
    // The pill's width follows its text, so a new tag means placing it again.
    layoutStage();
}
