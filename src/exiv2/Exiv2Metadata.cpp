// formats/ImageMetadata through Exiv2: the module's only entry point.
#include "formats/ImageMetadata.h"

#include <exiv2/exiv2.hpp>
#include <mutex>

namespace {

using ImageMetadata::ValueType;

// Exiv2 set up once for use from many threads (its XMP parser must be initialised before
// the first parallel read) and kept quiet: a damaged file is a missing result, not output.
void setUp() {
    static std::once_flag once;
    // Threads that arrive during the first call wait here until it returns, so none of them starts
    // parsing before the XMP parser is ready.
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
#ifdef EXV_ENABLE_BMFF
        // Exiv2 opens BMFF containers such as HEIF and AVIF only once this is switched on.
        Exiv2::enableBMFF(true);
#endif
    });
}

// Types not listed, such as undefined bytes, become other; valueOf still fills in their text and
// numbers.
ValueType typeOf(Exiv2::TypeId t) {
    switch (t) {
    case Exiv2::asciiString:
        return ValueType::text;
    case Exiv2::unsignedByte: case Exiv2::unsignedShort: case Exiv2::unsignedLong:
    case Exiv2::signedByte: case Exiv2::signedShort: case Exiv2::signedLong:
        return ValueType::integer;
    case Exiv2::unsignedRational: case Exiv2::signedRational:
        return ValueType::rational;
    case Exiv2::tiffFloat: case Exiv2::tiffDouble:
        return ValueType::real;
    default:
        return ValueType::other;
    }
}

// Both number lists are filled whatever the type, so the caller picks by `type`: an exposure of
// 1/200 gives integer 0 and real 0.005. `count` is the full number of components, while the lists
// stop at `numbers`: three rationals read with numbers = 2 give count 3 and two entries in each
// list.
ImageMetadata::ExifValue valueOf(const Exiv2::Exifdatum& datum, int numbers) {
    ImageMetadata::ExifValue out;
    out.type = typeOf(datum.typeId());
    out.count = datum.count();
    out.text = QString::fromStdString(datum.toString());
    for (long i = 0; i < numbers && i < out.count; ++i) {
        out.integers.push_back(datum.toLong(i));
        out.reals.push_back(double(datum.toFloat(i)));
    }
    return out;
}

// Backed either by a whole image or by an EXIF block alone, in which case image_ is null and only
// the EXIF queries find anything. exif_ points into image_ or at the object's own ownExif_, so a
// Metadata has to stay at the address where it was built.
class Metadata final : public ImageMetadata::Image {
public:
    // A file's metadata, from `bytes`, which Exiv2 reads in place.
    Metadata(const QByteArray& bytes, Exiv2::Image::AutoPtr image)
        : bytes_(bytes), image_(image.release()), exif_(&image_->exifData()) {}
    // An EXIF block alone.
    explicit Metadata(Exiv2::ExifData exif) : ownExif_(std::move(exif)), exif_(&ownExif_) {}

    QSize pixelSize() const override {
        return image_ ? QSize(int(image_->pixelWidth()), int(image_->pixelHeight())) : QSize(0, 0);
    }

    // Judges from the decoded entries whether the directories that Image points to were read too.
    // An Image group with tag 0x014a but no group starting with "SubImage" gives false; one such
    // group is enough, however many the pointer lists. With neither pointer present, as in empty
    // EXIF data, the answer is true.
    bool readEveryDirectory() const override {
        bool exifPointer = false, subImagePointer = false, exifRead = false, subImageRead = false;
        for (const Exiv2::Exifdatum& datum : *exif_) {
            const std::string group = datum.groupName();
            if (group == "Image" && datum.tag() == 0x8769) exifPointer = true;
            else if (group == "Image" && datum.tag() == 0x014a) subImagePointer = true;
            else if (group == "Photo") exifRead = true;
            else if (group.rfind("SubImage", 0) == 0) subImageRead = true;
        }
        return (!exifPointer || exifRead) && (!subImagePointer || subImageRead);
    }

    // The catch covers the whole body, so a value that fails to convert in valueOf also ends as
    // nullopt. When a key occurs more than once, the first entry is returned.
    std::optional<ImageMetadata::ExifValue> exif(const char* key, int numbers) const override try {
        const auto it = exif_->findKey(Exiv2::ExifKey(key));
        if (it == exif_->end()) return std::nullopt;
        return valueOf(*it, numbers);
    } catch (...) {
        return std::nullopt;  // a key this Exiv2 does not know
    }

    // One tag number can occur in several groups, so each match carries its group name. If a
    // conversion throws, the matches gathered before it are still returned.
    std::vector<ImageMetadata::TaggedValue> exifWithTag(uint16_t tag, int numbers) const override {
        std::vector<ImageMetadata::TaggedValue> out;
        try {
            for (const Exiv2::Exifdatum& datum : *exif_)
                if (datum.tag() == tag) out.push_back({QString::fromStdString(datum.groupName()), valueOf(datum, numbers)});
        } catch (...) {
        }
        return out;
    }

    std::optional<QString> xmpText(const char* key) const override try {
        if (!image_) return std::nullopt;
        const Exiv2::XmpData& xmp = image_->xmpData();
        const auto it = xmp.findKey(Exiv2::XmpKey(key));
        if (it == xmp.end()) return std::nullopt;
        return QString::fromStdString(it->toString());
    } catch (...) {
        return std::nullopt;
    }

    // Call this before previewData, whose index counts into the list stored here. An empty list
    // means the image was searched and holds no previews; nullopt means there is no image or the
    // search failed.
    std::optional<std::vector<ImageMetadata::PreviewSize>> previews() override try {
        previews_.clear();
        if (!image_) return std::nullopt;
        previews_ = Exiv2::PreviewManager(*image_).getPreviewProperties();
        std::vector<ImageMetadata::PreviewSize> out;
        for (const Exiv2::PreviewProperties& p : previews_) out.push_back({p.width_, p.height_});
        return out;
    } catch (...) {
        // A failure may come after previews_ was filled; clearing it keeps previewData from
        // accepting indexes the caller was never given.
        previews_.clear();
        return std::nullopt;
    }

    std::optional<QByteArray> previewData(std::size_t index) override try {
        if (!image_ || index >= previews_.size()) return std::nullopt;
        const Exiv2::PreviewImage preview = Exiv2::PreviewManager(*image_).getPreviewImage(previews_[index]);
        // This constructor copies the bytes, which is needed because `preview` owns them and ends
        // with this call.
        return QByteArray(reinterpret_cast<const char*>(preview.pData()), qsizetype(preview.size()));
    } catch (...) {
        return std::nullopt;
    }

private:
    // Implicit sharing makes this the same buffer that Reader::read opened the image on, not a
    // second copy. It is declared before image_ so that it is destroyed after it.
    QByteArray bytes_;  // what image_ reads in place
    std::unique_ptr<Exiv2::Image> image_;
    Exiv2::ExifData ownExif_;
    const Exiv2::ExifData* exif_;
    Exiv2::PreviewPropertiesList previews_;
};

class Reader final : public ImageMetadata::Codec {
public:
    // Opening from memory leaves the image pointing into `bytes`, which is why the array is handed
    // to Metadata along with it. Data that Exiv2 cannot recognise or parse gives nullptr.
    std::unique_ptr<ImageMetadata::Image> read(const QByteArray& bytes) override {
        setUp();
        try {
            Exiv2::Image::AutoPtr image =
                Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
            if (!image.get()) return nullptr;
            image->readMetadata();
            return std::make_unique<Metadata>(bytes, std::move(image));
        } catch (...) {
            return nullptr;
        }
    }

    std::unique_ptr<ImageMetadata::Image> decodeExif(const QByteArray& tiff) override {
        setUp();
        Exiv2::ExifData exif;
        try {
            Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(tiff.constData()),
                                      uint32_t(tiff.size()));
        } catch (...) {
            // Drops whatever was decoded before the error. Unlike read, this method then returns
            // an object without entries, not nullptr.
            exif.clear();
        }
        return std::make_unique<Metadata>(std::move(exif));
    }
};

}  // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by this exact string. The
// Reader belongs to the module: callers must not delete it.
extern "C" Q_DECL_EXPORT ImageMetadata::Codec* quillmoor_image_metadata_v1() {
    static Reader reader;
    return &reader;
}
