#pragma once
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QMovie;
class QPushButton;
class QSlider;
class VideoPlayback;

// A video with inline controls: play/pause, a position slider and the time. The player is
// made for each file and started only when the user asks; until then a frame the decoder
// made stands in for the video. Sound goes to the default output where the machine has one
// and the video plays silently where it has none. A file the backend cannot play keeps its
// frame with a short message under it. Qt Multimedia is loaded (in the codec module) when the
// first player is made. Main thread only.
class VideoPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit VideoPlayerView(QWidget* parent = nullptr);
    ~VideoPlayerView() override;
    void setSource(const QUrl& url);
    // The frame shown until playing starts (a null image shows the dark stage).
    void setPoster(const QImage& frame);
    // Pauses and removes the player.
    void clear();
    // The frame stands in: the video has not drawn anything since the source was set.
    bool showsPoster() const;
    // The text under the frame when the video cannot be played; empty otherwise.
    QString message() const;
    static QString cannotPlayText() { return QStringLiteral("This video cannot be played here."); }
    // The player's rate is above 0: it is playing.
    bool isPlaying() const;
    void play();
    void pause();
    // Pause when playing, else play; nothing without a player.
    void togglePlay();
    // The height of the bar of controls along the bottom, which overlays keep clear of.
    int controlsHeight() const;

private:
    void updateControls();
    void cannotPlay();
    void cannotPlayWithout();  // the message and a disabled Play, with or without a player
    void drawFrame(const QImage& image);

    class FrameView* screen_;
    QLabel* message_;
    int generation_ = 0;                // of sources: a late rotation is dropped
    std::optional<int> rotation_;       // clockwise degrees, once the probe has told
    QImage pendingFrame_;               // the last frame that came before the rotation
    bool drewFrame_ = false;            // the player's picture replaced the stand-in
    QWidget* controls_;
    QPushButton* playButton_;
    QSlider* position_;
    QLabel* time_;
    std::unique_ptr<VideoPlayback> playback_;
};

// An animated image (GIF), scaled proportionally up or down to the view, playing.
class AnimatedImageView : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedImageView(QWidget* parent = nullptr);
    // Reads and starts the file; an unreadable file shows nothing.
    void setFile(const QString& path);
    void clear();
    bool hasImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMovie* movie_ = nullptr;
};
