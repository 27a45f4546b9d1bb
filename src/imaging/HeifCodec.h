#pragma once
#include "imaging/YCbCrToRgb.h"
#include <QColorSpace>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>

// libheif in the codec module, entry point "quillmoor_heif_codec_v1" returning HeifCodec*.
// It only wraps libheif: reading goes through the caller's Reader, and the choices of what to
// decode and how to convert it stay with HeifImage. Any thread; one File serves one thread.
class HeifCodec {
public:
    // Where libheif reads the file from, through pread, never mapped.
    class Reader {
    public:
        virtual int64_t size() const = 0;
        virtual bool read(int64_t offset, void* into, int64_t length) = 0;

    protected:
        ~Reader() = default;
    };

    // The stored planes of a decoded picture and what their conversion needs.
    struct Planes {
        YCbCrToRgb::Planes planes;
        bool rgb = false;      // planar RGB: the identity matrix
        bool hasNclx = false;  // the picture's or the container's matrix is known
        int matrixCoefficients = 0;
        bool fullRange = true;
    };

    class File {
    public:
        virtual ~File() = default;
        virtual QSize size() const = 0;        // as displayed, after the container's transforms
        virtual QSize storedSize() const = 0;  // 'ispe'
        virtual bool hasAlpha() const = 0;
        // The smallest thumbnail whose longer side is at least atLeast and below the picture's,
        // in RGB with its colours; null without one.
        virtual QImage thumbnail(int atLeast) = 0;
        // The primary picture in interleaved RGB(A), its transforms applied, with its colours.
        virtual QImage rgb() = 0;
        // Decodes the primary picture at its stream's own layout (its transforms left out when
        // asked) and hands the planes to `use` while they live; false when the decode failed or
        // the layout is not YCbCr, grey or 4:4:4 planar RGB.
        virtual bool planes(bool withoutTransforms, const std::function<void(const Planes&)>& use) = 0;
        virtual QColorSpace colourSpace() const = 0;
    };

    // Null when libheif cannot read the file or its primary picture is wider or taller than
    // maxSide; `reader` must outlive the File.
    virtual std::unique_ptr<File> open(Reader& reader, int maxSide, int threads) = 0;

    static constexpr char entry[] = "quillmoor_heif_codec_v1";

protected:
    ~HeifCodec() = default;
};
