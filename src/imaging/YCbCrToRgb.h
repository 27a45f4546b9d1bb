#pragma once
#include <QImage>
#include <cstdint>
#include <optional>

// Planes of a decoded YCbCr or planar RGB picture (as libheif gives them) made into a 32-bit RGB bitmap,
// reduced on the way by a whole factor: each output pixel is the mean of a factor x factor
// block, so a thumbnail never converts or copies the full-size picture. Pure; any thread.
namespace YCbCrToRgb {

struct Planes {
    // For planar RGB (the identity matrix): y is green, cb blue and cr red, as H.273 says.
    const uint8_t* y = nullptr;
    const uint8_t* cb = nullptr;  // both null for a monochrome picture
    const uint8_t* cr = nullptr;
    int yStride = 0;  // bytes per row
    int cbStride = 0;
    int crStride = 0;
    int width = 0;
    int height = 0;
    int chromaShiftX = 0;  // 1 where the chroma planes have half the columns (4:2:0, 4:2:2)
    int chromaShiftY = 0;  // 1 where they have half the rows (4:2:0)
    int bits = 8;          // 8 to 16; above 8, two bytes a sample in the machine's order
};

// The weights of red and blue in luma, and whether the samples use the full range; or the
// identity, where the planes already hold green, blue and red.
struct Matrix {
    double kr = 0.299;
    double kb = 0.114;
    bool fullRange = true;
    bool identity = false;
};

// The matrix of an ITU-T H.273 matrix_coefficients value; none for those not handled here
// (chromaticity-derived, YCgCo), which the caller converts another way.
std::optional<Matrix> matrixOf(int matrixCoefficients, bool fullRange);

// Format_RGB32 of ceil(width / factor) x ceil(height / factor); null for bad planes or when
// the bitmap cannot be made.
QImage convert(const Planes& planes, const Matrix& matrix, int factor);

}  // namespace YCbCrToRgb
