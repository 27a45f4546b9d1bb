#pragma once
#include <QImage>
#include <QUrl>
#include <functional>
#include <memory>

class QObject;

// One video played by Qt Multimedia, which lives in the codec module (entry point
// "quillmoor_video_playback_v1" returning VideoPlayback::Maker*) and is loaded the first time
// a video is shown. Main thread only.
class VideoPlayback {
public:
    // Called on the main thread while the playback lives, never after it is destroyed.
    struct Listener {
        std::function<void()> changed;               // duration, position or state
        std::function<void()> failed;                // the file cannot be played
        std::function<void(const QImage&)> frame;    // a new frame, as stored (not turned)
    };
    // Stops, and lets go of the player once the event loop returns to it, so it may be
    // destroyed from within one of the listener's calls.
    virtual ~VideoPlayback() = default;
    // The backend could be set up; otherwise nothing plays.
    virtual bool isAvailable() const = 0;
    virtual void setSource(const QUrl& url) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setPosition(qint64 milliseconds) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual bool isPlaying() const = 0;  // in the playing state at a rate above 0
    virtual bool isStopped() const = 0;

    class Maker {
    public:
        // Sound goes to the default output where the machine has one; the video plays
        // silently where it has none. The player's objects are children of `parent`.
        virtual std::unique_ptr<VideoPlayback> make(QObject* parent, Listener listener) = 0;

    protected:
        ~Maker() = default;
    };
    static constexpr char entry[] = "quillmoor_video_playback_v1";
};
