#pragma once
#include "formats/Bytes.h"
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The finished JPEG that Canon CR2 and CR3 files carry beside the sensor data: located in the
// container and copied out, never decoded. Stateless; safe on any thread.
namespace RawPreview {

// One box of an ISO base media file (CR3, MP4, HEIF).
struct Box {
    std::string type;         // the four type bytes; "????" when they are not ASCII
    int64_t payload = 0;      // first byte after the 8- or 16-byte header
    int64_t end = 0;          // just past the box (the payload's upper bound)
};

// An embedded JPEG and the road it came by; the label becomes the decoder's path label.
struct Found {
    QByteArray data;
    QString label;  // "CR3 full-size JPEG", "CR3 PRVW preview" or "CR2 IFD0 JPEG"
};

// Where an embedded JPEG lies in its file, so callers can read or measure it without a copy.
struct Range {
    int64_t begin = 0;
    int64_t end = 0;
    QString label;
};

// The file's embedded JPEG, by the extension (cr2 or cr3, any case); the contents are never sniffed.
std::optional<Found> embeddedJPEG(const QString& path);
// The same without copying the JPEG; `source` must be the file named by `path`.
std::optional<Range> locate(const ByteSource& source, const QString& path);

// The largest JPEG of the first two image directories of a CR2, as a range or a copy.
std::optional<Range> cr2Range(const ByteSource& source);
std::optional<QByteArray> cr2(const ByteSource& source);
// The first track's JPEG of a CR3, else its PRVW preview.
std::optional<Range> cr3Range(const ByteSource& source);
std::optional<Found> cr3(const ByteSource& source);

// Walks the boxes of lower..<upper in file order; `visit` answers false to stop early. Stops
// quietly at the first box that breaks the rules, keeping what came before.
void walk(const Bytes& bytes, int64_t lower, int64_t upper, const std::function<bool(const Box&)>& visit);
// The boxes of lower..<upper (at most maxChildren of them).
std::vector<Box> children(const Bytes& bytes, int64_t lower, int64_t upper);
inline constexpr size_t maxChildren = 65536;

// The PRVW box's JPEG within the first 65 positions of lower..<upper.
std::optional<Range> findPRVW(const Bytes& bytes, int64_t lower, int64_t upper);
// The sample of the first track, given the payload range of the movie box, when it is a JPEG.
std::optional<Range> track1JPEG(const Bytes& bytes, int64_t lower, int64_t upper);

}  // namespace RawPreview
