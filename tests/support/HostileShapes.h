#pragma once
// RAW and TIFF files shaped to make a reader's work or memory grow without bound: directories
// that name each other half a million times, one region named a thousand times, previews that
// claim hundreds of megabytes, and a large TIFF with its directories after its image data.
#include "SparseFile.h"
#include "TiffFixture.h"

namespace HostileShapes {

inline constexpr uint16_t ASCII = 2, SHORT = 3, LONG = 4, UNDEFINED = 7;

// A little-endian TIFF header naming the first directory (its 4-byte magic taken from `magic`).
inline QByteArray header(uint32_t firstIfd, const char* magic = "II*\0") {
    Fixture f(8);
    f.bytes(0, QByteArray(magic, 4));
    f.u32(4, firstIfd);
    return f.bytes();
}

// A 384 KB NEF of 32 directories of 999 SubIFD entries each, every entry naming 16 offsets.
// Chained, each directory's entries name the next directory and 15 offsets past the end of the
// file, so a walk that reads all 32 takes half a million offsets from the entries; otherwise
// its entries name the 32 directories, 16 at a time, so a walk reads every one of them.
enum class Flood { chained, everyDirectory };
inline SparseFile subIfdFlood(Flood flood) {
    constexpr int directories = 32, entries = 999, length = 2 + 12 * entries + 4, first = 8;
    constexpr int arrays = first + directories * length;
    SparseFile f;
    f.size = arrays + directories * 64;
    f.put(0, header(first));
    for (int i = 0; i < directories; ++i) {
        std::vector<TiffEntry> subIfds;
        for (int e = 0; e < entries; ++e)
            subIfds.push_back({330, LONG, 16, uint32_t(arrays + 64 * (flood == Flood::chained ? i : e % 2))});
        f.put(first + i * length, Fixture::directory(subIfds));
        Fixture offsets(64);
        for (int k = 0; k < 16; ++k) {
            const int named = flood == Flood::chained ? (k == 0 ? i + 1 : -1) : 16 * i + k;
            offsets.u32(4 * k, named < 0 ? 0xFFFFFFF0 : named < directories ? uint32_t(first + named * length) : 0);
        }
        f.put(arrays + 64 * i, offsets.bytes());
    }
    return f;
}

// A 20 MB RW2 whose first directory names one region 999 times as its JpgFromRaw: 19 MB that
// begin with a start-of-image marker and hold no other marker.
inline SparseFile markerlessPreview() {
    constexpr qint64 region = 1 << 20, size = 20 << 20;
    SparseFile f;
    f.size = size;
    f.put(0, header(24, "IIU\0"));
    const TiffEntry jpgFromRaw{0x002E, UNDEFINED, uint32_t(size - region), uint32_t(region)};
    f.put(24, Fixture::directory(std::vector<TiffEntry>(999, jpgFromRaw)));
    f.put(region, QByteArray("\xFF\xD8", 2));
    return f;
}

// A RAW file (a NEF, or a CR2 when `cr2`) whose first directory names a JPEG of `length` bytes
// at 4 KiB: the JPEG's headers with a frame of 8000 x 6000, then a hole to the claimed end.
inline SparseFile claimedPreview(qint64 length, bool cr2 = false) {
    constexpr uint32_t at = 4096;
    SparseFile f;
    f.size = at + length;
    f.put(0, header(16));
    if (cr2) f.put(8, QByteArray("CR\x02\0\0\0\0\0", 8));
    const uint32_t claimed = uint32_t(length);
    f.put(16, Fixture::directory({{254, LONG, 1, 1}, {259, SHORT, 1, 6}, {273, LONG, 1, at}, {279, LONG, 1, claimed},
                                  {513, LONG, 1, at}, {514, LONG, 1, claimed}}));
    f.put(at, Fixture::jpeg(8000, 6000));
    return f;
}

// What scannerTiff writes into its directories.
inline constexpr int scanWidth = 12000, scanHeight = 13888;
inline const QByteArray scanModel("Flatbed 9000\0", 13), scanDate("2023:04:05 06:07:08\0", 20);

// A scanner's 500 MB TIFF laid out as libtiff writes by default: the header, the image data,
// then the directories and their values in the last 4 KiB. IFD0 says 12000 x 13888 pixels,
// orientation 6, the model and a date; the Exif directory the original date-time.
inline SparseFile scannerTiff() {
    constexpr qint64 size = qint64(500) << 20, tail = size - 4096;
    constexpr uint32_t ifd0 = uint32_t(tail), exif = ifd0 + 512, values = ifd0 + 1024;
    const uint32_t model = values, date = model + uint32_t(scanModel.size()), bits = date + uint32_t(scanDate.size());
    SparseFile f;
    f.size = size;
    f.put(0, header(ifd0));
    f.put(ifd0, Fixture::directory({{256, LONG, 1, uint32_t(scanWidth)}, {257, LONG, 1, uint32_t(scanHeight)},
                                    {258, SHORT, 3, bits}, {259, SHORT, 1, 1}, {262, SHORT, 1, 2},
                                    {272, ASCII, uint32_t(scanModel.size()), model}, {273, LONG, 1, 8},
                                    {274, SHORT, 1, 6}, {277, SHORT, 1, 3}, {278, LONG, 1, uint32_t(scanHeight)},
                                    {279, LONG, 1, uint32_t(qint64(scanWidth) * scanHeight * 3)},
                                    {306, ASCII, uint32_t(scanDate.size()), date}, {34665, LONG, 1, exif}}));
    f.put(exif, Fixture::directory({{36867, ASCII, uint32_t(scanDate.size()), date}}));
    f.put(values, scanModel + scanDate + QByteArray("\x08\0\x08\0\x08\0", 6));
    return f;
}

}  // namespace HostileShapes
