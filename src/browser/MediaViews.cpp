/*
 * Shows a video with its controls, and an animated image. For a video, setSource clears the old
 * state, makes a player and probes the rotation on a worker thread; frames reach the screen
 * through drawFrame once the rotation is known. The player's callbacks also refresh the controls
 * and report failure. A generation counter drops probe results meant for an earlier source. The
 * animated view repaints itself at each frame change of a QMovie.
 */
#include "browser/MediaViews.h"
#include "browser/VideoPlayback.h"
#include "library/Palette.h"
#include "formats/VideoProbe.h"
#include "platform/CodecModule.h"
#include "platform/MediaBackend.h"
#include "platform/Queues.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QThreadPool>
#include <QTransform>
#include <utility>

namespace {
// Qt Multimedia's player, from the codec module; null where the module cannot be loaded.
VideoPlayback::Maker* playbackMaker() {
    // Looked up once, at first use; a null result is kept too, so a failed load is not tried
    // again.
    static VideoPlayback::Maker* const maker = [] {
        const auto entry = reinterpret_cast<VideoPlayback::Maker* (*)()>(CodecModule::entry(VideoPlayback::entry));
        return entry ? entry() : nullptr;
    }();
    return maker;
}


QString clock(qint64 ms) {
    // Negative times read as 0:00. Minutes are not split into hours: 65000 ms gives 1:05 and
    // 3725000 ms gives 62:05.
    const qint64 s = std::max<qint64>(0, ms / 1000);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Draws an image scaled proportionally up or down to fit, centred.
void drawFitted(QWidget* widget, const QImage& image) {
    if (image.isNull()) return;
    QPainter p(widget);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A 1920 by 1080 image in an 800 by 600 widget becomes 800 by 450, drawn 75 below the top.
    const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(widget->size()), Qt::KeepAspectRatio);
    p.drawImage(QRectF(QPointF((widget->width() - fitted.width()) / 2, (widget->height() - fitted.height()) / 2), fitted),
                image);
}
}  // namespace

// The picture of the video: the decoder's frame until the player draws, then the player's
// frames, turned upright by the track's rotation (Qt 6.4's FFmpeg backend leaves that to the
// view). Painted here rather than by a video widget, so the frame and a message can lie on top.
class FrameView : public QWidget {
public:
    QImage frame;

protected:
    void paintEvent(QPaintEvent*) override { drawFitted(this, frame); }
};

VideoPlayerView::VideoPlayerView(QWidget* parent) : QWidget(parent) {
    MediaBackend::choose();  // before anything of Qt Multimedia exists
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    screen_ = new FrameView;
    auto* column = new QVBoxLayout(screen_);
    column->setContentsMargins(16, 16, 16, 24);
    column->addStretch(1);
    message_ = new QLabel;
    message_->setAlignment(Qt::AlignCenter);
    message_->setStyleSheet(QStringLiteral("background: rgba(0,0,0,170); color: %1; padding: 6px 12px; border-radius: 6px;")
                                .arg(Theme::text().name()));
    message_->hide();
    column->addWidget(message_, 0, Qt::AlignHCenter);
    v->addWidget(screen_, 1);
    auto* controls = controls_ = new QWidget;
    controls->setAttribute(Qt::WA_StyledBackground, true);
    controls->setStyleSheet(QStringLiteral("background: rgba(0,0,0,150); color: %1;").arg(Theme::text().name()));
    auto* h = new QHBoxLayout(controls);
    h->setContentsMargins(12, 6, 12, 6);
    h->setSpacing(10);
    playButton_ = new QPushButton(QStringLiteral("\u25B6"));
    playButton_->setFlat(true);
    playButton_->setFocusPolicy(Qt::NoFocus);
    playButton_->setAccessibleName(QStringLiteral("Play"));
    position_ = new QSlider(Qt::Horizontal);
    position_->setFocusPolicy(Qt::NoFocus);
    time_ = new QLabel(QStringLiteral("0:00 / 0:00"));
    h->addWidget(playButton_);
    h->addWidget(position_, 1);
    h->addWidget(time_);
    v->addWidget(controls);
    connect(playButton_, &QPushButton::clicked, this, &VideoPlayerView::togglePlay);
    // sliderMoved comes from the user's drag alone. With valueChanged, each position update in
    // updateControls would seek the player.
    connect(position_, &QSlider::sliderMoved, this, [this](int value) {
        if (playback_) playback_->setPosition(value);
    });
}

// Called here while the child widgets still exist, since clear touches them; the base class
// deletes them after the members are gone.
VideoPlayerView::~VideoPlayerView() { clear(); }

int VideoPlayerView::controlsHeight() const { return controls_->sizeHint().height(); }

void VideoPlayerView::setSource(const QUrl& url) {
    clear();
    // The probe started below carries this number, and any later clear or setSource makes it
    // stale.
    const int generation = ++generation_;
    VideoPlayback::Maker* maker = playbackMaker();
    if (maker) {
        playback_ = maker->make(this, {[this] { updateControls(); }, [this] { cannotPlay(); },
                                       [this](const QImage& frame) { drawFrame(frame); }});
    }
    // The track's rotation, read off the main thread; frames wait for it.
    QPointer<VideoPlayerView> self(this);
    const QString path = url.toLocalFile();
    // The worker gets copies of the path and the number. The view itself is touched only in the
    // part posted to the main thread, after checking that it still exists.
    userInitiatedPool().start([self, path, generation] {
        const auto info = VideoProbe::probe(path);
        // A failed probe counts as no rotation, because frames would otherwise wait for ever.
        const int rotation = info ? info->rotation : 0;
        postToMain([self, rotation, generation] {
            if (!self || self->generation_ != generation) return;
            self->rotation_ = rotation;
            // The waiting frame is taken out before it is drawn, so it is not held a second time.
            if (!self->pendingFrame_.isNull()) self->drawFrame(std::exchange(self->pendingFrame_, QImage()));
        });
    });
    // Without a player, cannotPlay would return at once, so the message has to be shown directly.
    if (!playback_) {
        cannotPlayWithout();
    } else if (!playback_->isAvailable()) {
        cannotPlay();
    } else {
        playback_->setSource(url);
    }
    updateControls();
}

void VideoPlayerView::setPoster(const QImage& frame) {
    if (drewFrame_) return;  // the video's own picture is up already
    screen_->frame = frame;
    screen_->update();
}

bool VideoPlayerView::showsPoster() const { return !drewFrame_; }

QString VideoPlayerView::message() const { return message_->isHidden() ? QString() : message_->text(); }

void VideoPlayerView::drawFrame(const QImage& image) {
    if (!playback_ || image.isNull()) return;
    // An empty rotation means not known yet, while 0 means known and upright. Just the newest
    // waiting frame is kept; each new one replaces the last.
    if (!rotation_) {
        pendingFrame_ = image;  // the rotation is not known yet
        return;
    }
    // The turned image swaps its sides at 90 degrees: 1920 by 1080 becomes 1080 by 1920, and
    // drawFitted then fits the upright shape.
    screen_->frame = *rotation_ ? image.transformed(QTransform().rotate(*rotation_)) : image;
    drewFrame_ = true;
    screen_->update();
}

void VideoPlayerView::cannotPlay() {
    if (!playback_) return;
    // The frame stays, with a word on why nothing moves; the player is kept only so that
    // the controls read 0:00, and Play does nothing more.
    cannotPlayWithout();
    if (!playback_->isStopped()) playback_->stop();
}

void VideoPlayerView::cannotPlayWithout() {
    message_->setText(cannotPlayText());
    message_->show();
    playButton_->setEnabled(false);
}

void VideoPlayerView::clear() {
    // Cuts off a probe still under way before the state it would write to is reset.
    ++generation_;
    rotation_.reset();
    pendingFrame_ = QImage();
    drewFrame_ = false;
    screen_->frame = QImage();
    screen_->update();
    message_->hide();
    playButton_->setEnabled(true);
    if (!playback_) return;
    playback_.reset();
    updateControls();
}

bool VideoPlayerView::isPlaying() const { return playback_ && playback_->isPlaying(); }

void VideoPlayerView::play() {
    // The button's enabled state doubles as the mark that the source can play; cannotPlayWithout
    // turns it off and clear turns it on again.
    if (playback_ && playButton_->isEnabled()) playback_->play();
}
void VideoPlayerView::pause() { if (playback_) playback_->pause(); }

void VideoPlayerView::togglePlay() {
    if (!playback_) return;
    if (isPlaying()) pause();
    else play();
}

void VideoPlayerView::updateControls() {
    const qint64 duration = playback_ ? playback_->duration() : 0;
    const qint64 position = playback_ ? playback_->position() : 0;
    // The range comes first, because the slider clamps a value to its current range. Milliseconds
    // are capped at INT_MAX before the cast, which would otherwise overflow.
    position_->setRange(0, int(std::min<qint64>(duration, INT_MAX)));
    // While the user drags the handle, the player's position must not pull it back.
    if (!position_->isSliderDown()) position_->setValue(int(std::min<qint64>(position, INT_MAX)));
    time_->setText(clock(position) + QStringLiteral(" / ") + clock(duration));
    const bool playing = isPlaying();
    playButton_->setText(playing ? QStringLiteral("\u2759\u2759") : QStringLiteral("\u25B6"));
    playButton_->setAccessibleName(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

AnimatedImageView::AnimatedImageView(QWidget* parent) : QWidget(parent) {}

void AnimatedImageView::setFile(const QString& path) {
    clear();
    // A file that cannot be read leaves an invalid movie in place; hasImage then returns false and
    // nothing is painted.
    movie_ = new QMovie(path, QByteArray(), this);
    if (!movie_->isValid()) return;  // an empty view, nothing more
    connect(movie_, &QMovie::frameChanged, this, [this] { update(); });
    movie_->start();
}

void AnimatedImageView::clear() {
    if (!movie_) return;
    movie_->stop();
    // Deletion waits for the event loop, so clear may run while the movie is still emitting a
    // signal. The pointer is reset at once, so painting no longer uses it.
    movie_->deleteLater();
    movie_ = nullptr;
    update();
}

bool AnimatedImageView::hasImage() const { return movie_ && movie_->isValid(); }

void AnimatedImageView::paintEvent(QPaintEvent*) {
    if (hasImage()) drawFitted(this, movie_->currentImage());
}
