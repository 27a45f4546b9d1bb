#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

// The primary image of a HEIC/HEIF file through libheif (in the codec module), decoded on libheif's threads, with its
// colour profile attached. The decoded YCbCr planes are reduced and converted to RGB in one
// pass, so a thumbnail never converts, copies or turns the full-size picture; the container's
// rotation and mirroring are left to the caller as an EXIF orientation where that is all the
// file asks, and applied by libheif otherwise (a crop). Null images on failure, never a fault;
// one object serves one thread at a time.
class HeifImage {
public:
    // Null when libheif cannot read the file (or the codec module cannot be loaded) or its
    // picture is implausibly large.
    static std::unique_ptr<HeifImage> open(const QString& path);
    ~HeifImage();
    QSize size() const;  // as displayed, after the file's own rotation

    // The picture reduced by `factor` (each side rounded up). When `atLeast` is above 0, the
    // file's own thumbnail serves where its longer side is at least that. Whatever the road,
    // orientation() then says how to turn the result upright.
    QImage decode(int factor, int atLeast = 0);
    int orientation() const { return orientation_; }
    // The bytes a decode at `factor` holds at once: libheif's planes and the bitmap made.
    qint64 decodeBytes(int factor) const;

    // The threads libheif decodes the tiles of one picture on.
    static int decodingThreads();

private:
    struct Handles;
    HeifImage(std::unique_ptr<Handles> h, int containerOrientation);
    QImage decodePlanes(int factor, bool turn);

    std::unique_ptr<Handles> h_;
    int containerOrientation_ = 1;  // the 'irot'/'imir' of the primary image
    int orientation_ = 1;           // what the last decode left to apply
};
