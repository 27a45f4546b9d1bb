#pragma once
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QLabel;
class QMediaPlayer;
class QAudioOutput;
class QMovie;
class QPushButton;
class QSlider;
class QVideoWidget;

// A video with inline controls: play/pause, a position slider and the time. The player is
// made for each file and started only when the user asks.
class VideoPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit VideoPlayerView(QWidget* parent = nullptr);
    ~VideoPlayerView() override;
    void setSource(const QUrl& url);
    // Pauses and removes the player.
    void clear();
    bool hasPlayer() const { return player_ != nullptr; }
    // The player's rate is above 0: it is playing.
    bool isPlaying() const;
    void play();
    void pause();
    // Pause when playing, else play; nothing without a player.
    void togglePlay();
    QMediaPlayer* player() const { return player_; }

private:
    void updateControls();

    QVideoWidget* video_;
    QPushButton* playButton_;
    QSlider* position_;
    QLabel* time_;
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr;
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
    QMovie* movie() const { return movie_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMovie* movie_ = nullptr;
};
