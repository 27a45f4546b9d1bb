#pragma once
#include <QObject>
#include <QString>

class BrowserState;
class TagSaver;

// Gives a browser's tag commands: the photos they act on (the selection, or the current
// photo) take a colour tag, or lose it when every one of them has it already; a RAW and
// its JPEG take it together, as they share one sidecar. The sidecars are written through
// a TagSaver, which puts back the tag of a photo whose sidecar refuses it. Photos on a
// camera card are never tagged. Main thread only.
class PhotoTagger : public QObject {
    Q_OBJECT
public:
    PhotoTagger(BrowserState& state, QObject* parent);

    // Tag 1 to 9, or 0 to clear.
    void apply(int tag);

Q_SIGNALS:
    // Something the user should read in the toast: a refusal or a write that failed.
    void message(const QString& text);

private:
    BrowserState& state_;
    TagSaver* const saver_;
};
