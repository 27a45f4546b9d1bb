#pragma once
// Small hand-made TIFF, CR3 and JPEG structures for the reader tests: each places exactly the
// bytes a case needs at offsets the test chooses.
#include <QByteArray>
#include <cstdint>
#include <initializer_list>
#include <vector>

struct TiffEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value = 0;       // a SHORT is written in the first two bytes
    QByteArray inlineBytes = {};  // used instead of value when not empty
};

class Fixture {
public:
    explicit Fixture(int size = 4096, bool little = true) : d_(size, '\0'), little_(little) {}
    QByteArray& bytes() { return d_; }

    void u8(int at, uint8_t v) { d_[at] = char(v); }
    void u16(int at, uint16_t v) {
        for (int i = 0; i < 2; ++i) d_[at + i] = char(v >> (8 * (little_ ? i : 1 - i)));
    }
    void u32(int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) d_[at + i] = char(v >> (8 * (little_ ? i : 3 - i)));
    }
    void bytes(int at, const QByteArray& b) { d_.replace(at, b.size(), b); }

    // "II*\0" or "MM\0*" with the first directory's offset.
    void tiffHeader(int at, uint32_t firstIfd) {
        bytes(at, little_ ? QByteArray("II") : QByteArray("MM"));
        u16(at + 2, 42);
        u32(at + 4, firstIfd);
    }
    // A directory at `at`; `count` overrides the declared entry count when not negative.
    void ifd(int at, std::initializer_list<TiffEntry> entries, uint32_t next = 0, int count = -1) {
        ifd(at, std::vector<TiffEntry>(entries), next, count);
    }
    void ifd(int at, const std::vector<TiffEntry>& entries, uint32_t next = 0, int count = -1) {
        u16(at, uint16_t(count >= 0 ? count : int(entries.size())));
        int p = at + 2;
        for (const TiffEntry& e : entries) {
            u16(p, e.tag);
            u16(p + 2, e.type);
            u32(p + 4, e.count);
            if (!e.inlineBytes.isEmpty()) bytes(p + 8, e.inlineBytes);
            else if (e.type == 3 && e.count == 1) u16(p + 8, uint16_t(e.value));
            else u32(p + 8, e.value);
            p += 12;
        }
        u32(p, next);
    }
    // A directory alone, to be placed at the offsets its entries were written for.
    static QByteArray directory(const std::vector<TiffEntry>& entries, uint32_t next = 0, bool little = true) {
        Fixture f(int(2 + 12 * entries.size() + 4), little);
        f.ifd(0, entries, next);
        return f.bytes();
    }
    // A JPEG of the given frame size: SOI, an optional APP1 of `app1` bytes, DHT, SOF, EOI.
    static QByteArray jpeg(int width, int height, int app1 = 0, uint8_t sof = 0xC0) {
        QByteArray j("\xFF\xD8", 2);
        if (app1 > 0) {
            j += QByteArray("\xFF\xE1", 2) + char((app1 + 2) >> 8) + char((app1 + 2) & 0xFF) + QByteArray(app1, 'a');
        }
        j += QByteArray("\xFF\xC4\x00\x04\x00\x00", 6);
        j += QByteArray("\xFF", 1) + char(sof) + QByteArray("\x00\x11\x08", 3) + char(height >> 8) +
             char(height & 0xFF) + char(width >> 8) + char(width & 0xFF) + QByteArray(12, '\x01');
        j += QByteArray("\xFF\xD9", 2);
        return j;
    }

private:
    QByteArray d_;
    bool little_;
};

// An ISO base media box: 32-bit size, type, payload.
inline QByteArray box(const char* type, const QByteArray& payload) {
    const uint32_t size = uint32_t(8 + payload.size());
    QByteArray b;
    for (int i = 3; i >= 0; --i) b += char(size >> (8 * i));
    return b + QByteArray(type, 4) + payload;
}

inline QByteArray be32(uint32_t v) {
    QByteArray b;
    for (int i = 3; i >= 0; --i) b += char(v >> (8 * i));
    return b;
}
