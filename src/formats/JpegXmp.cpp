#include "formats/JpegXmp.h"
#include "formats/ByteSource.h"

namespace JpegXmp {

std::optional<QByteArray> packet(const QString& path) {
    static const QByteArray signature("http://ns.adobe.com/xap/1.0/", 29);  // with its NUL
    // Through pread in small blocks: only the segment headers are fetched, and a card's
    // file keeps its access time.
    const auto file = FileSource::open(path);
    if (!file) return std::nullopt;
    uchar head[4];
    if (!file->read(0, head, 2) || head[0] != 0xFF || head[1] != 0xD8) return std::nullopt;
    int64_t at = 2;
    const int64_t size = file->size();
    // Bounded: a JPEG has far fewer segments before its image data than this.
    for (int segments = 0; segments < 1000 && at + 4 <= size; ++segments) {
        if (!file->read(at, head, 4) || head[0] != 0xFF) return std::nullopt;
        const uchar marker = head[1];
        if (marker == 0xFF) {  // fill byte
            at += 1;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // image data or end
        const int64_t length = (head[2] << 8) | head[3];
        if (length < 2) return std::nullopt;
        if (marker == 0xE1 && length - 2 > signature.size()) {
            const auto payload = file->copy(at + 4, at + 2 + length);
            if (!payload) return std::nullopt;
            if (payload->startsWith(signature)) return payload->mid(signature.size());
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace JpegXmp
