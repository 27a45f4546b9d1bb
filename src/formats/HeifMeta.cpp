// The HEIF 'meta' box read directly: libheif loads the whole file, image data included,
// where the size and the metadata items need a few kilobytes.
#include "formats/HeifMeta.h"
#include "formats/RawPreview.h"
#include <map>

namespace HeifMeta {
namespace {

using RawPreview::Box;

// Items larger than this are not metadata.
constexpr int64_t maxItem = 16 << 20;

struct Item {
    std::string type;
    std::string contentType;
    int method = 0;  // 0: file offsets, 1: inside 'idat'
    std::vector<std::pair<int64_t, int64_t>> extents;  // offset, length
};

// A reader over the payload of one box, number by number; past the end everything is 0
// and `ok` turns false.
struct Cursor {
    const Bytes& b;
    int64_t p;
    int64_t end;
    bool ok = true;

    uint64_t take(int width) {
        if (width == 0) return 0;
        if (p + width > end || !b.has(p, width)) {
            ok = false;
            p = end;
            return 0;
        }
        uint64_t v = width == 1 ? b.u8(p) : width == 2 ? b.u16(p) : width == 4 ? b.u32(p) : b.u64(p);
        p += width;
        return v;
    }
    std::string text() {
        std::string s;
        while (p < end && b.has(p, 1)) {
            const char c = char(b.u8(p++));
            if (c == 0) return s;
            s += c;
        }
        ok = false;
        return s;
    }
    std::string fourcc() {
        std::string s;
        for (int i = 0; i < 4; ++i) s += char(take(1));
        return s;
    }
};

void readInfe(const Bytes& b, const Box& box, std::map<uint32_t, Item>& items) {
    Cursor c{b, box.payload, box.end};
    const int version = int(c.take(1));
    c.take(3);
    if (version < 2) return;
    const uint32_t id = uint32_t(c.take(version == 2 ? 2 : 4));
    c.take(2);  // protection index
    Item& item = items[id];
    item.type = c.fourcc();
    c.text();  // name
    if (item.type == "mime") item.contentType = c.text();
}

void readIinf(const Bytes& b, const Box& box, std::map<uint32_t, Item>& items) {
    Cursor c{b, box.payload, box.end};
    const int version = int(c.take(1));
    c.take(3);
    c.take(version == 0 ? 2 : 4);  // entry count: the boxes themselves say it
    for (const Box& infe : RawPreview::children(b, c.p, box.end))
        if (infe.type == "infe") readInfe(b, infe, items);
}

void readIloc(const Bytes& b, const Box& box, std::map<uint32_t, Item>& items) {
    Cursor c{b, box.payload, box.end};
    const int version = int(c.take(1));
    c.take(3);
    const int sizes = int(c.take(1));
    const int more = int(c.take(1));
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = more >> 4;
    const int indexSize = (version == 1 || version == 2) ? (more & 15) : 0;
    const uint32_t count = uint32_t(c.take(version < 2 ? 2 : 4));
    for (uint32_t i = 0; i < count && c.ok; ++i) {
        const uint32_t id = uint32_t(c.take(version < 2 ? 2 : 4));
        int method = 0;
        if (version == 1 || version == 2) method = int(c.take(2) & 15);
        c.take(2);  // data reference index
        const uint64_t base = c.take(baseSize);
        const int extents = int(c.take(2));
        std::vector<std::pair<int64_t, int64_t>> list;
        for (int e = 0; e < extents && c.ok; ++e) {
            c.take(indexSize);
            const uint64_t offset = c.take(offsetSize);
            const uint64_t length = c.take(lengthSize);
            if (base > uint64_t(INT64_MAX / 2) || offset > uint64_t(INT64_MAX / 2) ||
                length > uint64_t(maxItem))
                continue;
            list.emplace_back(int64_t(base + offset), int64_t(length));
        }
        auto it = items.find(id);
        if (it != items.end() && c.ok) {
            it->second.method = method;
            it->second.extents = std::move(list);
        }
    }
}

// The 'ispe' size and the transforms associated with the primary item.
void readIprp(const Bytes& b, const Box& box, uint32_t primary, HeifMeta::Info& info) {
    std::vector<Transform> transforms;
    std::vector<Box> properties;
    Box ipma;
    for (const Box& child : RawPreview::children(b, box.payload, box.end)) {
        if (child.type == "ipco") properties = RawPreview::children(b, child.payload, child.end);
        if (child.type == "ipma") ipma = child;
    }
    if (ipma.type != "ipma") return;
    Cursor c{b, ipma.payload, ipma.end};
    const int version = int(c.take(1));
    const uint32_t flags = uint32_t(c.take(3));
    const uint32_t entries = uint32_t(c.take(4));
    for (uint32_t i = 0; i < entries && c.ok; ++i) {
        const uint32_t id = uint32_t(c.take(version < 1 ? 2 : 4));
        const int associations = int(c.take(1));
        for (int a = 0; a < associations && c.ok; ++a) {
            const uint32_t index =
                (flags & 1) ? uint32_t(c.take(2) & 0x7FFF) : uint32_t(c.take(1) & 0x7F);
            if (id != primary || index == 0 || index > properties.size()) continue;
            const Box& property = properties[index - 1];
            if (property.type == "ispe" && info.width == 0) {
                info.width = int(b.u32(property.payload + 4) & 0x7FFFFFFF);
                info.height = int(b.u32(property.payload + 8) & 0x7FFFFFFF);
            } else if (property.type == "irot" && property.end > property.payload) {
                transforms.push_back({Transform::Kind::rotate, b.u8(property.payload) & 3});
            } else if (property.type == "imir" && property.end > property.payload) {
                transforms.push_back({Transform::Kind::mirror, b.u8(property.payload) & 1});
            }
        }
    }
    info.orientation = orientationOf(transforms);
}

// Items that describe another item ('cdsc' references), with the item each describes.
std::map<uint32_t, uint32_t> readIref(const Bytes& b, const Box& box) {
    std::map<uint32_t, uint32_t> describes;
    const int version = b.u8(box.payload);
    const int width = version == 0 ? 2 : 4;
    for (const Box& ref : RawPreview::children(b, box.payload + 4, box.end)) {
        if (ref.type != "cdsc") continue;
        Cursor c{b, ref.payload, ref.end};
        const uint32_t from = uint32_t(c.take(width));
        const int count = int(c.take(2));
        for (int i = 0; i < count && c.ok; ++i) {
            const uint32_t to = uint32_t(c.take(width));
            if (c.ok) describes.emplace(from, to);
        }
    }
    return describes;
}

QByteArray itemData(const ByteSource& source, const Item& item, int64_t idat) {
    QByteArray out;
    for (const auto& [offset, length] : item.extents) {
        int64_t begin = offset;
        if (item.method == 1) {
            if (idat < 0) return {};
            begin += idat;
        } else if (item.method != 0) {
            return {};
        }
        const auto part = source.copy(begin, begin + length, maxItem);
        if (!part || out.size() + part->size() > maxItem) return {};
        out += *part;
    }
    return out;
}

}  // namespace

int orientationOf(const std::vector<Transform>& transforms) {
    // Each orientation as the matrix that moves a pixel's (x, y), y pointing down, from the
    // stored picture to the shown one: EXIF 6 turns a quarter clockwise, (x, y) -> (-y, x).
    struct M { int a, b, c, d; };
    constexpr M exif[8] = {{1, 0, 0, 1},  {-1, 0, 0, 1}, {-1, 0, 0, -1}, {1, 0, 0, -1},
                           {0, 1, 1, 0},  {0, -1, 1, 0}, {0, -1, -1, 0}, {0, 1, -1, 0}};
    const auto times = [](M l, M r) {  // l after r
        return M{l.a * r.a + l.b * r.c, l.a * r.b + l.b * r.d, l.c * r.a + l.d * r.c, l.c * r.b + l.d * r.d};
    };
    M total = exif[0];
    for (const Transform& t : transforms) {
        M step = exif[0];
        if (t.kind == Transform::Kind::rotate) {
            // Anticlockwise quarter turns: 1 is EXIF 8, 2 is EXIF 3, 3 is EXIF 6.
            constexpr int byTurns[4] = {1, 8, 3, 6};
            step = exif[byTurns[t.value & 3] - 1];
        } else {
            step = exif[(t.value & 1) ? 1 : 3];  // left-right is EXIF 2, top-bottom EXIF 4
        }
        total = times(step, total);
    }
    for (int o = 0; o < 8; ++o)
        if (exif[o].a == total.a && exif[o].b == total.b && exif[o].c == total.c && exif[o].d == total.d)
            return o + 1;
    return 1;
}

std::optional<Info> read(const QString& path) {
    const auto source = FileSource::open(path);
    if (!source) return std::nullopt;
    const Bytes b{source.get(), false};
    Box meta;
    RawPreview::walk(b, 0, b.size(), [&](const Box& box) {
        if (box.type != "meta") return true;
        meta = box;
        return false;
    });
    if (meta.type != "meta") return std::nullopt;

    std::map<uint32_t, Item> items;
    uint32_t primary = 0;
    int64_t idat = -1;
    Box iloc;
    Box iprp;
    std::map<uint32_t, uint32_t> describes;
    // 'meta' is a full box: its children follow four bytes of version and flags.
    for (const Box& child : RawPreview::children(b, meta.payload + 4, meta.end)) {
        if (child.type == "pitm")
            primary = b.u8(child.payload) == 0 ? b.u16(child.payload + 4) : b.u32(child.payload + 4);
        else if (child.type == "iinf")
            readIinf(b, child, items);
        else if (child.type == "iloc")
            iloc = child;
        else if (child.type == "iprp")
            iprp = child;
        else if (child.type == "idat")
            idat = child.payload;
        else if (child.type == "iref")
            describes = readIref(b, child);
    }
    if (iloc.type == "iloc") readIloc(b, iloc, items);  // after iinf, whatever their order

    Info info;
    if (iprp.type == "iprp") readIprp(b, iprp, primary, info);
    for (const auto& [id, item] : items) {
        // Metadata of another image (a thumbnail, a gain map) is not the photo's.
        const auto target = describes.find(id);
        if (target != describes.end() && target->second != primary) continue;
        if (item.type == "Exif" && info.exif.isEmpty()) {
            // The EXIF item starts with the 32-bit offset of the TIFF header after it.
            const QByteArray exif = itemData(*source, item, idat);
            if (exif.size() > 4) {
                const quint32 skip = (quint32(uchar(exif[0])) << 24) | (quint32(uchar(exif[1])) << 16) |
                                     (quint32(uchar(exif[2])) << 8) | quint32(uchar(exif[3]));
                if (skip < quint32(exif.size() - 4)) info.exif = exif.mid(4 + skip);
            }
        } else if (item.type == "mime" && item.contentType == "application/rdf+xml" &&
                   info.xmp.isEmpty()) {
            info.xmp = itemData(*source, item, idat);
        }
    }
    return info;
}

}  // namespace HeifMeta
