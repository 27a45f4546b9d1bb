#include "browser/MediaViews.h"
#include "library/Palette.h"
#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {
QString clock(qint64 ms) {
    const qint64 s = std::max<qint64>(0, ms / 1000);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}
}  // namespace

VideoPlayerView::VideoPlayerView(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    video_ = new QVideoWidget;
    v->addWidget(video_, 1);
    auto* controls = new QWidget;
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
    connect(position_, &QSlider::sliderMoved, this, [this](int value) {
        if (player_) player_->setPosition(value);
    });
}

VideoPlayerView::~VideoPlayerView() { clear(); }

void VideoPlayerView::setSource(const QUrl& url) {
    clear();
    player_ = new QMediaPlayer(this);
    audio_ = new QAudioOutput(this);
    player_->setAudioOutput(audio_);
    player_->setVideoOutput(video_);
    connect(player_, &QMediaPlayer::durationChanged, this, [this] { updateControls(); });
    connect(player_, &QMediaPlayer::positionChanged, this, [this] { updateControls(); });
    connect(player_, &QMediaPlayer::playbackStateChanged, this, [this] { updateControls(); });
    player_->setSource(url);
    updateControls();
}

void VideoPlayerView::clear() {
    if (!player_) return;
    player_->pause();
    player_->setVideoOutput(nullptr);
    player_->deleteLater();
    audio_->deleteLater();
    player_ = nullptr;
    audio_ = nullptr;
    updateControls();
}

bool VideoPlayerView::isPlaying() const {
    return player_ && player_->playbackState() == QMediaPlayer::PlayingState && player_->playbackRate() > 0;
}

void VideoPlayerView::play() { if (player_) player_->play(); }
void VideoPlayerView::pause() { if (player_) player_->pause(); }

void VideoPlayerView::togglePlay() {
    if (!player_) return;
    if (isPlaying()) pause();
    else play();
}

void VideoPlayerView::updateControls() {
    const qint64 duration = player_ ? player_->duration() : 0;
    const qint64 position = player_ ? player_->position() : 0;
    position_->setRange(0, int(std::min<qint64>(duration, INT_MAX)));
    if (!position_->isSliderDown()) position_->setValue(int(std::min<qint64>(position, INT_MAX)));
    time_->setText(clock(position) + QStringLiteral(" / ") + clock(duration));
    const bool playing = isPlaying();
    playButton_->setText(playing ? QStringLiteral("\u2759\u2759") : QStringLiteral("\u25B6"));
    playButton_->setAccessibleName(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

AnimatedImageView::AnimatedImageView(QWidget* parent) : QWidget(parent) {}

void AnimatedImageView::setFile(const QString& path) {
    clear();
    movie_ = new QMovie(path, QByteArray(), this);
    if (!movie_->isValid()) return;  // an empty view, nothing more
    connect(movie_, &QMovie::frameChanged, this, [this] { update(); });
    movie_->start();
}

void AnimatedImageView::clear() {
    if (!movie_) return;
    movie_->stop();
    movie_->deleteLater();
    movie_ = nullptr;
    update();
}

bool AnimatedImageView::hasImage() const { return movie_ && movie_->isValid(); }

void AnimatedImageView::paintEvent(QPaintEvent*) {
    if (!hasImage()) return;
    const QImage frame = movie_->currentImage();
    if (frame.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QSizeF fitted = QSizeF(frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    p.drawImage(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), frame);
}
