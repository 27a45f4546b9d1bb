#pragma once
#include <QByteArray>
#include <QSize>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ByteSource;

// The EXIF and XMP of images that our own readers do not take (PNG, TIFF, most RAW formats,
// a HEIF's EXIF item) and the previews Exiv2 finds in a RAW file (which the thumbnails no
// longer take: our own readers find them by their offsets), read with Exiv2 in the Exiv2 module
// (platform/Exiv2Module), loaded the first time a file needs it. Callers ask for the keys
// they use; values come as Exiv2 reads them. A file the module cannot read, or a module that
// cannot be loaded, gives no result. Safe on any thread; one Image is used by one thread.
namespace ImageMetadata {

// The kinds of EXIF value callers tell apart.
enum class ValueType { text, integer, rational, real, other };

// One EXIF datum: its type, its count of values, the whole as text, and its first values as
// numbers (as many as were asked for, fewer where it holds fewer).
struct ExifValue {
    ValueType type = ValueType::other;
    long count = 0;
    QString text;
    std::vector<long> integers;
    std::vector<double> reals;
};

// A datum found by its tag number, with the group (directory) Exiv2 places it in.
struct TaggedValue {
    QString group;  // "Image", "SubImage1", ...
    ExifValue value;
};

// The pixel size a preview's directory claims, as stored.
struct PreviewSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// One file's (or one EXIF block's) metadata as read.
class Image {
public:
    virtual ~Image() = default;
    // The image's pixel size as its metadata gives it; empty for an EXIF block.
    virtual QSize pixelSize() const = 0;
    // Whether every directory IFD0 points to (the Exif directory, the sub-images) was read.
    virtual bool readEveryDirectory() const = 0;
    // The datum of that key ("Exif.Image.Orientation") with its first `numbers` values, or
    // nothing when absent or not a key Exiv2 knows.
    virtual std::optional<ExifValue> exif(const char* key, int numbers = 1) const = 0;
    // Every datum of that tag number, in the order Exiv2 read them.
    virtual std::vector<TaggedValue> exifWithTag(uint16_t tag, int numbers = 1) const = 0;
    // The XMP property of that key ("Xmp.xmp.Label") as text, or nothing.
    virtual std::optional<QString> xmpText(const char* key) const = 0;
    // The previews Exiv2 finds, smallest first, and the encoded bytes of one of them; nothing
    // where Exiv2 fails on the file. Only for an Image read from a whole file.
    virtual std::optional<std::vector<PreviewSize>> previews() = 0;
    virtual std::optional<QByteArray> previewData(std::size_t index) = 0;
};

// The module's reader, entry point "quillmoor_image_metadata_v1" returning Codec*.
class Codec {
public:
    // The metadata of the file whose first bytes (or all) are `bytes`, which the Image keeps;
    // null when Exiv2 cannot read them.
    virtual std::unique_ptr<Image> read(const QByteArray& bytes) = 0;
    // An EXIF block (a TIFF header and its directories); null when it does not decode.
    virtual std::unique_ptr<Image> decodeExif(const QByteArray& tiff) = 0;

protected:
    ~Codec() = default;
};
inline constexpr char codecEntry[] = "quillmoor_image_metadata_v1";

// The file's metadata, or null. Only the first part of the file is read where that holds the
// metadata, as it does for nearly every photo. Where the metadata lies further in (which
// includes a part that holds IFD0 but not the directories it points to), a TIFF-based file
// gives Exiv2 its directories and the values they name (TiffMetadataCopy), a bounded copy
// whatever the file's size; another container is read whole (never mapped), up to 512 MiB.
std::unique_ptr<Image> open(const QString& path);
// The same over bytes already open.
std::unique_ptr<Image> open(const ByteSource& source);
// The metadata of a whole file already in memory, with its previews.
std::unique_ptr<Image> read(const QByteArray& bytes);
// An EXIF block held in memory, or null.
std::unique_ptr<Image> decodeExif(const QByteArray& tiff);

// The EXIF orientation of IFD0 (1 to 8), or nothing where it is absent or out of range.
std::optional<int> orientation(const Image& image);

}  // namespace ImageMetadata
