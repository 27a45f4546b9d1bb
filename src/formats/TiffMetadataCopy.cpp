#include "formats/TiffMetadataCopy.h"

#include "formats/Bytes.h"
#include "formats/TiffLayout.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace TiffMetadataCopy {
namespace {

// Directory offsets named, counted whether or not they are copied, and taken from one entry.
constexpr size_t maxNamed = 256;
constexpr int64_t maxPointers = 16;
// An offset past the end of any copy: a reader passes over the entry or directory it names.
constexpr uint32_t nowhere = 0xFFFFFFFF;

// SubIFDs and the Exif, GPS and Interoperability directories, followed (as a reader does)
// only when stored as LONG, SLONG or IFD.
bool namesDirectories(const Tiff::Entry& e) {
    return (e.tag == 330 || e.tag == 34665 || e.tag == 34853 || e.tag == 40965) &&
           (e.type == 4 || e.type == 9 || e.type == 13);
}

// The types whose value size readers agree on; a value of another type is left as it stands.
bool knownType(uint16_t type) { return (type >= 1 && type <= 13) || (type >= 16 && type <= 18); }

struct Copier {
    const ByteSource& source;
    Bytes b;
    QByteArray out;
    int64_t keep = 0;

    std::vector<int64_t> named = {};         // directory offsets in the order named
    std::map<int64_t, int64_t> placed = {};  // a directory's position in the file, and in `out`
    // An entry whose value lies beyond the head: its offset field in `out`, where its value
    // lies in the file, and its size.
    struct Value {
        int64_t field;
        int64_t from;
        int64_t size;
    };
    std::vector<Value> values = {};
    // A value's range in the file, and its place in `out`.
    std::map<std::pair<int64_t, int64_t>, int64_t> copied = {};

    bool kept(int64_t from, int64_t size) const {
        return from >= 0 && size >= 0 && from <= keep && size <= keep - from;
    }

    void put32(int64_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[qsizetype(at + i)] = char(v >> (8 * (b.little ? i : 3 - i)));
    }

    // Appends the `size` bytes of the file at `from` at an even position (TIFF's word
    // alignment), as zeros past what the file holds; answers that position.
    int64_t append(int64_t from, int64_t size) {
        if (out.size() % 2) out.append('\0');
        const int64_t at = out.size();
        const int64_t available = std::clamp<int64_t>(b.size() - from, 0, size);
        out.resize(qsizetype(at + size));
        const bool read = available > 0 && source.read(from, out.data() + at, available);
        std::fill(out.begin() + at + (read ? available : 0), out.end(), '\0');
        return at;
    }

    void name(int64_t target) {
        if (target != 0 && named.size() < maxNamed) named.push_back(target);
    }

    // The directory offsets an entry holds: in the entry itself, or in its value (SubIFDs).
    int64_t pointerCount(const Tiff::Entry& e) const {
        return namesDirectories(e) ? std::min(e.count, maxPointers) : 0;
    }

    // Places the directory at `position` (where it lies when that is in the head, else after
    // what is copied so far), names the directories its entries and its link name, and notes
    // the values it names beyond the head.
    void directory(int64_t position) {
        if (!b.has(position, 2)) return;
        const int64_t n = b.u16(position), entries = 2 + 12 * n;
        if (n > maxEntries || !b.has(position, entries)) return;
        const int64_t at = kept(position, entries + 4) ? position : append(position, entries + 4);
        placed.emplace(position, at);
        for (int64_t i = 0; i < n; ++i) {
            const Tiff::Entry e = Tiff::Entry::at(b, position + 2 + 12 * i, 0);
            // Once the list is full, the offsets are not even read.
            for (int64_t k = 0; k < pointerCount(e) && named.size() < maxNamed; ++k) name(b.u32(e.value + 4 * k));
            if (knownType(e.type) && e.size > 4 && !kept(e.value, e.size))
                values.push_back({at + 2 + 12 * i + 8, e.value, e.size});
        }
        name(b.u32(position + entries));
    }

    // The values beyond the head, smallest first, while they fit the budget; a range that
    // several entries name is copied once. An entry whose value is not copied names nothing.
    void copyValues() {
        std::stable_sort(values.begin(), values.end(), [](const Value& l, const Value& r) { return l.size < r.size; });
        int64_t budget = maxValueBytes;
        for (const Value& v : values) {
            auto it = copied.find({v.from, v.size});
            if (it == copied.end()) {
                if (v.size > budget || !b.has(v.from, v.size)) {
                    put32(v.field, nowhere);
                    continue;
                }
                budget -= v.size;
                it = copied.emplace(std::pair{v.from, v.size}, append(v.from, v.size)).first;
            }
            put32(v.field, uint32_t(it->second));
        }
    }

    // The field at `at` names the directory at `target`: it now names its copy, or nothing
    // when that was left out, unless it lies in the head as it stands.
    void redirect(int64_t at, int64_t target) {
        if (target == 0) return;
        if (const auto it = placed.find(target); it != placed.end()) put32(at, uint32_t(it->second));
        else if (!kept(target, 2)) put32(at, nowhere);
    }

    // Every field of the placed directories that names a directory, and the header's; an
    // array of offsets that several entries share is changed once.
    void redirectAll(int64_t firstDirectory) {
        redirect(4, firstDirectory);
        std::set<int64_t> arrays;
        for (const auto& [position, at] : placed) {
            const int64_t n = b.u16(position), entries = 2 + 12 * n;
            for (int64_t i = 0; i < n; ++i) {
                const Tiff::Entry e = Tiff::Entry::at(b, position + 2 + 12 * i, 0);
                const int64_t count = pointerCount(e);
                if (count == 0) continue;
                int64_t array = at + 2 + 12 * i + 8;  // the offset held in the entry itself
                if (e.size > 4) {
                    const auto it = copied.find({e.value, e.size});
                    if (it != copied.end()) array = it->second;
                    else if (kept(e.value, e.size)) array = e.value;
                    else continue;  // not copied: the entry names nothing
                    if (!arrays.insert(array).second) continue;
                }
                for (int64_t k = 0; k < count; ++k) redirect(array + 4 * k, b.u32(e.value + 4 * k));
            }
            if (b.has(position + entries, 4)) redirect(at + entries, b.u32(position + entries));
        }
    }
};

}  // namespace

std::optional<Copy> make(const ByteSource& source, QByteArray head) {
    const auto header = Tiff::Header::read(source);
    if (!header || head.size() < 8) return std::nullopt;
    Copier c{source, Bytes{&source, header->little}, std::move(head)};
    c.keep = c.out.size();
    c.name(header->firstDirectory);
    for (size_t next = 0; next < c.named.size() && int(c.placed.size()) < maxDirectories; ++next)
        if (!c.placed.count(c.named[next])) c.directory(c.named[next]);
    c.copyValues();
    c.redirectAll(header->firstDirectory);
    return Copy{std::move(c.out), int(c.placed.size())};
}

}  // namespace TiffMetadataCopy
