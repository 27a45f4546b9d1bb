// browser/VideoPlayback through Qt Multimedia.
#include "browser/VideoPlayback.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

class Playback final : public VideoPlayback {
public:
    Playback(QObject* parent, Listener listener) : listener_(std::move(listener)) {
        context_ = new QObject(parent);  // the receiver of every connection
        player_ = new QMediaPlayer(parent);
        // An audio output without a device to play on ends the program once playing starts:
        // attach one only where the machine has a device, and play silently elsewhere.
        if (!QMediaDevices::audioOutputs().isEmpty()) {
            audio_ = new QAudioOutput(parent);
            player_->setAudioOutput(audio_);
        }
        sink_ = new QVideoSink(parent);
        player_->setVideoSink(sink_);
        // Frames come from the backend's thread, queued: one may arrive after this is gone.
        const auto alive = alive_;
        const auto changed = [this, alive] { if (*alive && listener_.changed) listener_.changed(); };
        QObject::connect(player_, &QMediaPlayer::durationChanged, context_, changed);
        QObject::connect(player_, &QMediaPlayer::positionChanged, context_, changed);
        QObject::connect(player_, &QMediaPlayer::playbackStateChanged, context_, changed);
        QObject::connect(player_, &QMediaPlayer::errorOccurred, context_, [this, alive] { if (*alive) fail(); });
        QObject::connect(player_, &QMediaPlayer::mediaStatusChanged, context_,
                         [this, alive](QMediaPlayer::MediaStatus status) {
                             if (*alive && status == QMediaPlayer::InvalidMedia) fail();
                         });
        QObject::connect(sink_, &QVideoSink::videoFrameChanged, context_, [this, alive](const QVideoFrame& frame) {
            if (*alive && frame.isValid() && listener_.frame) listener_.frame(frame.toImage());
        });
    }
    ~Playback() override {
        // Cut every connection first: this may run inside one of them, and calls already
        // queued find it gone.
        *alive_ = false;
        QObject::disconnect(player_, nullptr, context_, nullptr);
        QObject::disconnect(sink_, nullptr, context_, nullptr);
        context_->deleteLater();
        player_->pause();
        player_->setVideoSink(nullptr);
        player_->deleteLater();
        sink_->deleteLater();
        if (audio_) audio_->deleteLater();
    }

    bool isAvailable() const override { return player_->isAvailable(); }
    void setSource(const QUrl& url) override { player_->setSource(url); }
    void play() override { player_->play(); }
    void pause() override { player_->pause(); }
    void stop() override { player_->stop(); }
    void setPosition(qint64 milliseconds) override { player_->setPosition(milliseconds); }
    qint64 position() const override { return player_->position(); }
    qint64 duration() const override { return player_->duration(); }
    bool isPlaying() const override {
        return player_->playbackState() == QMediaPlayer::PlayingState && player_->playbackRate() > 0;
    }
    bool isStopped() const override { return player_->playbackState() == QMediaPlayer::StoppedState; }

private:
    void fail() { if (listener_.failed) listener_.failed(); }

    Listener listener_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QObject* context_;
    QMediaPlayer* player_;
    QAudioOutput* audio_ = nullptr;
    QVideoSink* sink_;
};

class Maker final : public VideoPlayback::Maker {
public:
    std::unique_ptr<VideoPlayback> make(QObject* parent, VideoPlayback::Listener listener) override {
        return std::make_unique<Playback>(parent, std::move(listener));
    }
};

}  // namespace

extern "C" Q_DECL_EXPORT VideoPlayback::Maker* quillmoor_video_playback_v1() {
    static Maker maker;
    return &maker;
}
