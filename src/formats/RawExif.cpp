/*
 * Fills one Info record from a RAW file's metadata. read picks the container by extension, and cr3
 * and jpegExif only find where a TIFF header lies; tiff then walks the directories from there. The
 * same Info passes through each walk and collects values: some tags keep the first value met and
 * others replace it, so the order in which directories are visited matters. Capture time and final
 * size are settled after the walk, because they depend on several tags.
 */
#include "formats/RawExif.h"

#include "formats/Bytes.h"
#include "formats/ExifDate.h"
#include "formats/FileNames.h"
#include "formats/RawPreview.h"
#include "formats/TiffLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace RawExif {
namespace {

constexpr int64_t minFileSize = 65;
constexpr int maxDirectories = 6;
constexpr int64_t maxSubIFDs = 4;
// Longer texts are cut: no tag this reader keeps is anywhere near as long.
constexpr int64_t maxText = 64 * 1024;

// Canon's metadata box in a CR3: uuid 85c0b687-820f-11e0-8111-f4ce462b6a48.
constexpr char canonUuid[] = "\x85\xC0\xB6\x87\x82\x0F\x11\xE0\x81\x11\xF4\xCE\x46\x2B\x6A\x48";

// A JPEG's headers reach its frame in a few segments, back to back. The size probe gives up
// after this many segments, or this many bytes in all between them that hold no marker, so a
// region of other data costs a bounded read whatever length is claimed for it.
constexpr int maxSegments = 1024;
constexpr int64_t maxStrayBytes = 64 * 1024;

// The first FF byte at from <= k < to, read in blocks, looking at no more than `budget` bytes.
std::optional<int64_t> nextFF(const ByteSource& source, int64_t from, int64_t to, int64_t budget) {
    char buf[4096];
    // The budget shortens the range before anything is read, so a spent budget of 0 means no read
    // at all and no result. A failed read gives the same empty answer as finding no FF.
    to = std::min(to, from + budget);
    for (int64_t at = from; at < to; at += int64_t(sizeof buf)) {
        const int64_t n = std::min<int64_t>(sizeof buf, to - at);
        if (!source.read(at, buf, n)) return std::nullopt;
        if (const void* ff = std::memchr(buf, 0xFF, size_t(n))) return at + (static_cast<const char*>(ff) - buf);
    }
    return std::nullopt;
}

QStringView trimSpacesAndTabs(QStringView s) {
    while (!s.isEmpty() && (s.front() == u' ' || s.front() == u'\t')) s = s.mid(1);
    while (!s.isEmpty() && (s.back() == u' ' || s.back() == u'\t')) s.chop(1);
    return s;
}

std::optional<QString> text(const Bytes& b, int64_t v, int64_t count) {
    // The whole claimed length must lie in the source, even when only the first maxText bytes are
    // copied.
    if (count <= 0 || !b.has(v, count)) return std::nullopt;
    auto raw = b.data->copy(v, v + std::min(count, maxText));
    if (!raw) return std::nullopt;
    const qsizetype zero = raw->indexOf('\0');
    // The text ends at its first NUL, and any padding after it is dropped.
    if (zero >= 0) raw->truncate(zero);
    const QString decoded = QString::fromUtf8(*raw);
    const QStringView trimmed = trimSpacesAndTabs(decoded);
    // Blank text counts as absent, so for make and model a later directory can still supply the
    // value.
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed.toString();
}

std::optional<double> rational(const Bytes& b, int64_t v, uint16_t type) {
    if (!b.has(v, 8)) return std::nullopt;
    const uint32_t num = b.u32(v), den = b.u32(v + 4);
    if (den == 0) return std::nullopt;
    // Type 10 is the signed rational: the same 32 bits are read as signed, so FFFFFFFF over 3
    // gives -1/3 and not 4294967295/3. Exposure bias needs this.
    if (type == 10) return double(int32_t(num)) / double(int32_t(den));
    return double(num) / double(den);
}

// Element `index` of a SHORT, LONG or RATIONAL value as a number.
std::optional<double> element(const Bytes& b, int64_t v, uint16_t type, int64_t index) {
    switch (type) {
    // The index steps by the size of the type: element 1 of a SHORT array lies 2 bytes on, of a
    // LONG array 4, of a RATIONAL array 8.
    case 3: return b.has(v + 2 * index, 2) ? std::optional<double>(b.u16(v + 2 * index)) : std::nullopt;
    case 4: return b.has(v + 4 * index, 4) ? std::optional<double>(b.u32(v + 4 * index)) : std::nullopt;
    case 5: return rational(b, v + 8 * index, type);
    default: return std::nullopt;
    }
}

// A positive pixel count that fits an int, rounded.
std::optional<int> pixels(std::optional<double> v) {
    // 0.5 is the smallest value that rounds to 1, so a result is never zero. The upper bound is
    // checked before the conversion to int, which could not hold more.
    if (!v || !(*v >= 0.5) || *v > double(std::numeric_limits<int>::max())) return std::nullopt;
    return int(std::lround(*v));
}

}  // namespace

bool tiff(const ByteSource& source, int64_t base, Info& info) {
    Bytes b{&source, true};
    if (base < 0 || !b.has(base, 8)) return false;
    // The first byte sets the byte order, which must be known before the first multi-byte read.
    // The 42 check also depends on it: 2A 00 read as big-endian would be 10752.
    b.little = b.u8(base) == 0x49;
    if (b.u16(base + 2) != 42) return false;

    // Directories wait on a stack, so the one pushed last is visited first. Offsets count from
    // base, not from the start of the file, which lets a block inside a CR3 or JPEG be read in
    // place.
    std::vector<int64_t> stack{int64_t(b.u32(base + 4))};
    std::vector<int64_t> visited;
    while (!stack.empty()) {
        const int64_t offset = stack.back();
        stack.pop_back();
        if (offset == 0) continue;
        const int64_t position = base + offset;
        // Positions already visited are passed over, so directories that point at each other
        // cannot loop. The limit bounds the work for the whole call.
        if (std::find(visited.begin(), visited.end(), position) != visited.end() ||
            int(visited.size()) >= maxDirectories || !b.has(position, 2))
            continue;
        // Recorded before the entry count is checked, so a directory with an unusable count still
        // uses up one of the six places and still makes the call return true.
        visited.push_back(position);
        const int64_t n = b.u16(position);
        if (n < 1 || n > 999) continue;
        // This is the first directory of this call, so each CMT block of a CR3 has its own.
        const bool first = visited.size() == 1;

        // What this directory says of the image it holds, when it names one.
        std::optional<int64_t> subfileType;
        std::optional<int> width, height, cropWidth, cropHeight;
        for (int64_t i = 0; i < n; ++i) {
            const int64_t p = position + 2 + 12 * i;
            // A directory cut off by the end of the source keeps the entries read so far.
            if (!b.has(p, 12)) break;
            const Tiff::Entry e = Tiff::Entry::at(b, p, base);
            const uint16_t tag = e.tag, type = e.type;
            const int64_t count = e.count, v = e.value;
            // A SHORT fills only the first 2 bytes of the value field. In big-endian order 100 is
            // stored as 00 64 00 00, which read as a LONG would be 6553600.
            const auto number = [&] { return type == 3 ? int64_t(b.u16(v)) : int64_t(b.u32(v)); };
            switch (tag) {
            case 254: subfileType = number(); break;
            case 256:
                // Two sizes are kept apart: width belongs to this directory and may become
                // mainImage, while info.width keeps the first nonzero value across all
                // directories.
                width = pixels(element(b, v, type, 0));
                if (info.width == 0) info.width = number();
                break;
            case 257:
                height = pixels(element(b, v, type, 0));
                if (info.height == 0) info.height = number();
                break;
            case 271: if (!info.make) info.make = text(b, v, count); break;
            case 272: if (!info.model) info.model = text(b, v, count); break;
            // Only the first directory's orientation counts; one in a SubIFD is ignored. Clamping
            // turns 0 into 1 and 9 into 8.
            case 274: if (first) info.orientation = int(std::clamp<int64_t>(number(), 1, 8)); break;
            // DateTime only fills a gap, while 36867 below assigns outright, so DateTimeOriginal
            // wins whichever of the two is met first.
            case 306: if (!info.dateString) info.dateString = text(b, v, count); break;
            case 330:  // SubIFDs: a DNG's full-size image (nearly always the first) and previews
                // Pushed from last to first so that the first SubIFD is popped first. With IFD0
                // and the Exif directory, four SubIFDs make exactly the six directories allowed. A
                // count of 0 starts k at -1 and pushes nothing.
                for (int64_t k = std::min(count, maxSubIFDs) - 1; k >= 0; --k) stack.push_back(b.u32(v + 4 * k));
                break;
            case 33434: info.exposure = rational(b, v, type); break;
            case 33437: info.fNumber = rational(b, v, type); break;
            case 34665: stack.push_back(number()); break;
            case 34855: info.iso = number(); break;
            case 36867: info.dateString = text(b, v, count); break;
            case 37380: info.bias = rational(b, v, type); break;
            case 37386: info.focal = rational(b, v, type); break;
            case 37521: info.subsec = text(b, v, count); break;
            case 40962: if (info.pixelXDimension == 0) info.pixelXDimension = number(); break;
            case 40963: if (info.pixelYDimension == 0) info.pixelYDimension = number(); break;
            case 42036: info.lens = text(b, v, count); break;
            case 50706: if (first) info.dng = true; break;
            case 50720:
                // The crop size is a width and height pair that may be stored as SHORT, LONG or
                // RATIONAL, hence element rather than number.
                if (count == 2) {
                    cropWidth = pixels(element(b, v, type, 0));
                    cropHeight = pixels(element(b, v, type, 1));
                }
                break;
            default: break;
            }
        }
        // An absent subfileType does not equal 0, so a directory that says nothing of its kind is
        // never taken as the main image. The crop is used only when both its sides are valid.
        if (subfileType == 0 && !info.mainImage) {
            if (cropWidth && cropHeight) info.mainImage = QSize(*cropWidth, *cropHeight);
            else if (width && height) info.mainImage = QSize(*width, *height);
        }
    }
    return !visited.empty();
}

bool cr3(const ByteSource& source, Info& info) {
    // Box sizes are big-endian; tiff works out the byte order of each CMT block for itself.
    const Bytes b{&source, false};
    bool answered = false, read = false;
    RawPreview::walk(b, 0, b.size(), [&](const RawPreview::Box& top) {
        if (top.type != "moov") return true;
        for (const RawPreview::Box& child : RawPreview::children(b, top.payload, top.end)) {
            // The first 16 payload bytes of a uuid box are its identifier, so a box with no more
            // than that holds no blocks.
            if (child.type != "uuid" || child.end - child.payload <= 16 || !b.matches(child.payload, canonUuid, 16))
                continue;
            RawPreview::walk(b, child.payload + 16, child.end, [&](const RawPreview::Box& block) {
                // tiff stands before the || so that it runs for every block. With read first, a
                // good CMT1 would keep CMT2 from being read.
                if (block.type == "CMT1" || block.type == "CMT2") read = tiff(source, block.payload, info) || read;
                return true;
            });
            answered = true;
            // Ends the outer walk at the first Canon box; a moov without one lets the walk go on.
            return false;
        }
        return true;
    });
    return answered && read;
}

std::optional<int64_t> jpegExifBlock(const ByteSource& source) {
    const Bytes b{&source, false};
    if (b.u16(0) != 0xFFD8) return std::nullopt;
    int64_t i = 2;
    while (b.has(i, 4)) {
        if (b.u8(i) != 0xFF) {  // stray bytes between segments
            ++i;
            continue;
        }
        const uint8_t m = b.u8(i + 1);
        // These markers carry no length. A repeated FF is fill, so only one byte is skipped: in FF
        // FF E1 the second FF then starts the marker.
        if (m == 0xFF || m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7)) {
            i += m == 0xFF ? 1 : 2;
            continue;
        }
        if (m == 0xDA || m == 0xD9) return std::nullopt;  // image data: no EXIF block came first
        const int64_t length = b.u16(i + 2);
        // A length counts its own 2 bytes, so 16 is the least that holds them, the 6 identifier
        // bytes and an 8-byte TIFF header. That header starts at i + 10, after 2 marker, 2 length
        // and 6 identifier bytes.
        if (m == 0xE1 && length >= 16 && b.matches(i + 4, "Exif\0\0", 6)) return i + 10;
        i += 2 + length;
    }
    return std::nullopt;
}

bool jpegExif(const ByteSource& source, Info& info) {
    const auto block = jpegExifBlock(source);
    return block && tiff(source, *block, info);
}

std::optional<QSize> jpegSize(const ByteSource& source, int64_t begin, int64_t end) {
    if (begin < 0 || end < begin || end > source.size()) return std::nullopt;
    // From here positions count from begin, and nothing past end is read as part of the JPEG.
    const Slice slice(source, begin, end);
    const Bytes b{&slice, false};
    const int64_t n = slice.size();
    int64_t i = 2, stray = 0;
    for (int segments = 0; i + 9 < n && segments < maxSegments; ++segments) {
        if (b.u8(i) != 0xFF) {
            // The search stops at n - 9 so that the FF found still satisfies i + 9 < n. The budget
            // is what earlier gaps have left, not a fresh one for each gap.
            const auto ff = nextFF(slice, i, n - 9, maxStrayBytes - stray);
            if (!ff) return std::nullopt;
            stray += *ff - i;
            i = *ff;
        }
        // C4, C8 and CC lie among the frame markers but are not frames: C4 holds Huffman tables,
        // C8 is reserved and CC holds arithmetic coding conditions.
        const uint8_t m = b.u8(i + 1);
        if (m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7)) {
            i += 2;
        } else if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            // A frame header stores height before width: after the marker, length and one
            // precision byte come the height at i + 5 and the width at i + 7.
            return QSize(b.u16(i + 7), b.u16(i + 5));
        } else {
            // Even a length of 0 moves on by 2 bytes, so the loop makes progress.
            i += 2 + b.u16(i + 2);
        }
    }
    return std::nullopt;
}

std::optional<QSize> jpegSize(const QByteArray& jpeg) {
    const MemorySource source(jpeg);
    return jpegSize(source, 0, source.size());
}

std::optional<Info> read(const ByteSource& source, const QString& path) {
    if (source.size() < minFileSize) return std::nullopt;
    const QString ext = FileNames::extension(FileNames::lastComponent(path)).toLower();
    Info info;
    if (ext == u"cr2") {
        if (!tiff(source, 0, info)) return std::nullopt;
    } else if (ext == u"cr3") {
        if (!cr3(source, info)) return std::nullopt;
    } else if (ext == u"dng") {
        // The photo is the full-size image, not IFD0's thumbnail; a file that names none
        // goes the ordinary way.
        if (!tiff(source, 0, info) || !info.dng || !info.mainImage) return std::nullopt;
        if (info.dateString) info.captured = ExifDate::parseDate(*info.dateString, info.subsec);
        // The main image replaces whatever size the walk met first, and the early return keeps the
        // Exif pixel dimensions below from overriding it.
        info.width = info.mainImage->width();
        info.height = info.mainImage->height();
        return info;
    } else {
        return std::nullopt;
    }
    if (info.dateString) info.captured = ExifDate::parseDate(*info.dateString, info.subsec);
    // The Exif dimensions replace the size only as a pair, so width and height never come from
    // different sources here.
    if (info.pixelXDimension > 0 && info.pixelYDimension > 0) {
        info.width = info.pixelXDimension;
        info.height = info.pixelYDimension;
    }
    // The last resort reads the embedded JPEG's headers. If that fails too, the record is still
    // returned, with a width of 0.
    if (info.width == 0) {
        if (const auto range = RawPreview::locate(source, path)) {
            if (const auto size = jpegSize(source, range->begin, range->end)) {
                info.width = size->width();
                info.height = size->height();
            }
        }
    }
    return info;
}

std::optional<Info> read(const QString& path) {
    const auto source = FileSource::open(path);
    if (!source) return std::nullopt;
    return read(*source, path);
}

}  // namespace RawExif
