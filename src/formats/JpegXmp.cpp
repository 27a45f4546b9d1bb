#include "formats/JpegXmp.h"
#include <QFile>

namespace JpegXmp {

std::optional<QByteArray> packet(const QString& path) {
    static const QByteArray signature("http://ns.adobe.com/xap/1.0/", 29);  // with its NUL
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return std::nullopt;
    if (file.read(2) != QByteArray("\xff\xd8", 2)) return std::nullopt;
    qint64 at = 2;
    const qint64 size = file.size();
    // Bounded: a JPEG has far fewer segments before its image data than this.
    for (int segments = 0; segments < 1000 && at + 4 <= size; ++segments) {
        if (!file.seek(at)) return std::nullopt;
        const QByteArray head = file.read(4);
        if (head.size() < 4 || uchar(head[0]) != 0xFF) return std::nullopt;
        const uchar marker = uchar(head[1]);
        if (marker == 0xFF) {  // fill byte
            at += 1;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // image data or end
        const qint64 length = (uchar(head[2]) << 8) | uchar(head[3]);
        if (length < 2) return std::nullopt;
        if (marker == 0xE1 && length - 2 > signature.size()) {
            const QByteArray payload = file.read(length - 2);
            if (payload.size() != length - 2) return std::nullopt;
            if (payload.startsWith(signature)) return payload.mid(signature.size());
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace JpegXmp
