#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

// The primary image of a HEIC/HEIF file through libheif, with its rotation and mirroring
// applied (so it must not be turned again) and its colour profile attached.
class HeifImage {
public:
    // Null when libheif cannot read the file or its picture is implausibly large.
    static std::unique_ptr<HeifImage> open(const QString& path);
    ~HeifImage();
    QSize size() const;  // as displayed, after the file's own rotation
    QImage decode() const;

private:
    struct Handles;
    explicit HeifImage(std::unique_ptr<Handles> h);
    std::unique_ptr<Handles> h_;
};
