// The decoders that call libjpeg-turbo and libheif directly, against the libraries' own ways of
// decoding the same samples (Qt's JPEG reader; libheif's RGB conversion with its transforms):
// the same size, the same way up and the same colours, at full size and reduced.
#include "ImageDifference.h"
#include "TestFolder.h"
#include "imaging/Decoder.h"
#include "imaging/HeifImage.h"
#include "imaging/ImageSource.h"
#include "imaging/JpegImage.h"

#include <QColorSpace>
#include <QDir>
#include <QImageReader>
#include <gtest/gtest.h>
#include <libheif/heif.h>

namespace {

QImage inSrgb(QImage image) {
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage smaller(const QImage& image, QSize size) {
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// libheif's own decode of the primary image: RGB, turned and mirrored as the file says.
QImage libheifReference(const QString& path) {
    heif_context* context = heif_context_alloc();
    QImage out;
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    if (heif_context_read_from_file(context, QFile::encodeName(path).constData(), nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code == heif_error_Ok) {
        int stride = 0;
        const uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        out = QImage(plane, heif_image_get_width(image, heif_channel_interleaved),
                     heif_image_get_height(image, heif_channel_interleaved), stride, QImage::Format_RGB888)
                  .convertToFormat(QImage::Format_RGB32);
    }
    if (image) heif_image_release(image);
    if (handle) heif_image_handle_release(handle);
    heif_context_free(context);
    return out;
}

}  // namespace

TEST(LibraryDecode, EveryJpegSampleAsQtsReaderDecodesIt) {
    const QStringList files = QDir(sample("jpeg")).entryList({"*.jpg"}, QDir::Files);
    ASSERT_GE(files.size(), 8);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = sample("jpeg/" + name);
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage qt = inSrgb(reader.read());
        ASSERT_FALSE(qt.isNull());

        const DecodedImage full = Decoder::decode(path, MediaKind::jpeg, std::nullopt, std::nullopt);
        ASSERT_EQ(full.image.size(), qt.size());
        EXPECT_LT(meanDifference(full.image, qt), 1.0);

        // DCT-scaled and shrunk, then turned: the same picture, the same way up.
        const DecodedImage thumb = Decoder::decode(path, MediaKind::jpeg, std::nullopt, 448);
        ASSERT_FALSE(thumb.image.isNull());
        EXPECT_LE(std::max(thumb.image.width(), thumb.image.height()), 560);
        EXPECT_LT(meanDifference(thumb.image, smaller(qt, thumb.image.size())), 4.0);
    }
}

TEST(LibraryDecode, JpegDecodesAtEveryEighthRoundedUp) {
    const auto jpeg = JpegImage::open(sample("jpeg/o8_Canon_PowerShot_A85.jpg"));  // stored 1704 x 2272
    ASSERT_TRUE(jpeg);
    for (int eighths = 1; eighths <= 8; ++eighths) {
        SCOPED_TRACE(eighths);
        const QImage image = jpeg->decode(eighths, maxDecodePixels);
        EXPECT_EQ(image.size(), QSize((1704 * eighths + 7) / 8, (2272 * eighths + 7) / 8));
        EXPECT_EQ(image.size(), jpeg->scaledSize(eighths));
    }
    // The pixel limit applies to what is decoded, not to the stored size.
    EXPECT_TRUE(jpeg->decode(8, 1704 * 2272 - 1).isNull());
    EXPECT_FALSE(jpeg->decode(4, 852 * 1136).isNull());
    EXPECT_FALSE(JpegImage::open(QByteArray("\xff\xd8\xff\xe0 not really", 16)));
    EXPECT_FALSE(JpegImage::open(sample("other/Nikon_D1X_GIMP.png")));
}

TEST(LibraryDecode, EveryHeicSampleAsLibheifConvertsIt) {
    const QStringList files = QDir(sample("heic")).entryList(QDir::Files);
    ASSERT_GE(files.size(), 4);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = sample("heic/" + name);
        const QImage reference = libheifReference(path);
        ASSERT_FALSE(reference.isNull());
        const auto heif = HeifImage::open(path);
        ASSERT_TRUE(heif);
        // Our conversion of the planes, turned as the file says, against libheif's own.
        QColorSpace space;
        const auto upright = [&](int factor) {
            QImage image = heif->decode(factor);
            space = image.colorSpace();
            image.setColorSpace({});  // compared as stored, as the reference is
            return Decoder::rotate(image, heif->orientation());  // what that decode left to do
        };
        const QImage full = upright(1);
        ASSERT_EQ(full.size(), reference.size());
        EXPECT_LT(meanDifference(full, reference), 1.5);
        const QImage eighth = upright(8);
        ASSERT_EQ(eighth.size(), QSize((reference.width() + 7) / 8, (reference.height() + 7) / 8));
        EXPECT_LT(meanDifference(eighth, smaller(reference, eighth.size())), 3.0);

        // The grid's road, which may take the file's own thumbnail: upright, colour-managed.
        const DecodedImage thumb = Decoder::decode(path, MediaKind::heic, std::nullopt, 448);
        ASSERT_FALSE(thumb.image.isNull());
        EXPECT_LE(std::max(thumb.image.width(), thumb.image.height()), 560);
        const QImage expected = inSrgb([&] {
            QImage r = reference;
            r.setColorSpace(space);
            return smaller(r, thumb.image.size());
        }());
        EXPECT_LT(meanDifference(thumb.image, expected), 6.0);
    }
}
