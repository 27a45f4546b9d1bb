/*
 * Turns planar samples into an opaque 32-bit bitmap, optionally shrunk by a whole factor. matrixOf
 * supplies the weights, convert checks the input and picks the sample type, and convertAs builds
 * the lookup tables and writes the rows: straight from the samples at factor 1, from block means
 * above it. A pixel is a sum of table entries, rounded and clamped only at the end.
 */
#include "imaging/YCbCrToRgb.h"

#include "imaging/PixelBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace YCbCrToRgb {
namespace {

// Lookup tables from a sample value (the mean of a block, in the planes' own range) to its
// part of R, G and B in 1/65536ths: luma's share, and each chroma plane's offsets.
struct Tables {
    std::vector<int32_t> y, crR, crG, cbG, cbB;
    Tables(const Matrix& m, int bits) {
        const int count = 1 << bits;
        // The studio limits are 8-bit numbers stretched by scale: at 10 bits it is 4, so luma runs
        // from 64 (black) to 64 + 876 = 940 (white).
        const double top = count - 1, scale = double(1 << (bits - 8));
        const double kg = 1 - m.kr - m.kb;
        y.resize(count), crR.resize(count), crG.resize(count), cbG.resize(count), cbB.resize(count);
        for (int v = 0; v < count; ++v) {
            // A full channel is 255 * 65536 = 16711680, so the sum of three entries stays well
            // inside int32_t.
            const auto fixed = [](double x) { return int32_t(std::lround(x * 255 * 65536)); };
            if (m.identity) {  // each plane one primary; range scaling only
                const double level = m.fullRange ? v / top : (v - 16 * scale) / (219 * scale);
                y[v] = crR[v] = cbB[v] = fixed(level);
                crG[v] = cbG[v] = 0;
                continue;
            }
            // Luma as 0..1 and chroma as -0.5..0.5, from the full or the studio range.
            const double l = m.fullRange ? v / top : (v - 16 * scale) / (219 * scale);
            // The middle sample, 128 at 8 bits, gives exactly 0 in both ranges, so grey stays
            // grey. Values outside the studio range are kept here and clamped after the sum.
            const double c = m.fullRange ? (v - (count >> 1)) / top : (v - 128 * scale) / (224 * scale);
            y[v] = fixed(l);
            crR[v] = fixed(2 * (1 - m.kr) * c);
            // Green is what luma leaves once red and blue are taken out, hence the division by kg.
            // With BT.601 weights the Cr factor is -2 * 0.299 * 0.701 / 0.587, about -0.714.
            crG[v] = fixed(-2 * m.kr * (1 - m.kr) / kg * c);
            cbG[v] = fixed(-2 * m.kb * (1 - m.kb) / kg * c);
            cbB[v] = fixed(2 * (1 - m.kb) * c);
        }
    }
};

// Adding 32768, half a unit, makes the shift round to nearest; the clamp catches sums that
// overshoot either end.
inline uint32_t channel(int32_t fixed) { return uint32_t(std::clamp((fixed + 32768) >> 16, 0, 255)); }

// Sums of one plane's samples over blocks of `block` x `blockRows`, one per output column,
// for the output row `outY`; `counts` gets how many samples each sum holds.
template <typename Sample>
void sumRow(const uint8_t* plane, int stride, int width, int height, int block, int blockRows, int outY,
            std::vector<uint32_t>& sums, std::vector<uint32_t>& counts) {
    std::fill(sums.begin(), sums.end(), 0);
    std::fill(counts.begin(), counts.end(), 0);
    const int firstRow = outY * blockRows, lastRow = std::min(height, firstRow + blockRows);
    for (int row = firstRow; row < lastRow; ++row) {
        const auto* line = reinterpret_cast<const Sample*>(plane + ptrdiff_t(row) * stride);
        for (size_t out = 0; out < sums.size(); ++out) {
            // The last block may be short: 10 samples in blocks of 4 give 4, 4 and 2. A block
            // wholly past the edge counts 0, for which mean() has a fallback.
            const int from = int(out) * block, to = std::min(width, from + block);
            uint32_t sum = 0;
            for (int x = from; x < to; ++x) sum += line[x];
            sums[out] += sum;
            counts[out] += uint32_t(std::max(0, to - from));
        }
    }
}

template <typename Sample>
QImage convertAs(const Planes& p, const Matrix& m, int factor) {
    // Rounded up so that a partial block at the right or bottom edge still gets a pixel.
    const int outW = (p.width + factor - 1) / factor, outH = (p.height + factor - 1) / factor;
    QImage image = PixelBuffer::allocate(QSize(outW, outH), QImage::Format_RGB32);
    if (image.isNull()) return {};
    const Tables t(m, p.bits);
    const int top = (1 << p.bits) - 1;
    const bool chroma = p.cb && p.cr;
    // An odd width keeps its last chroma sample: 5 pixels at shift 1 have 3.
    const int chromaW = (p.width + (1 << p.chromaShiftX) - 1) >> p.chromaShiftX;
    const int chromaH = (p.height + (1 << p.chromaShiftY) - 1) >> p.chromaShiftY;
    // A chroma block covers the same picture area as the luma block, at least one sample.
    const int cbx = std::max(1, factor >> p.chromaShiftX), cby = std::max(1, factor >> p.chromaShiftY);
    std::vector<uint32_t> ys(outW), yn(outW), cbs(outW), crs(outW), cn(outW);
    const int midChroma = 1 << (p.bits - 1);
    for (int oy = 0; oy < outH; ++oy) {
        auto* out = reinterpret_cast<uint32_t*>(image.scanLine(oy));
        const auto pixel = [&](int y, int cb, int cr) {
            // The planes hold G, B and R in y, cb and cr, so each channel takes one table entry.
            // Both chroma planes are read unconditionally, which convert() has made sure of.
            if (m.identity) return 0xFF000000u | channel(t.crR[cr]) << 16 | channel(t.y[y]) << 8 | channel(t.cbB[cb]);
            const int32_t l = t.y[y];
            const int32_t r = l + (chroma ? t.crR[cr] : 0);
            const int32_t g = l + (chroma ? t.cbG[cb] + t.crG[cr] : 0);
            const int32_t b = l + (chroma ? t.cbB[cb] : 0);
            return 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
        };
        if (factor == 1) {
            const auto* yLine = reinterpret_cast<const Sample*>(p.y + ptrdiff_t(oy) * p.yStride);
            const auto* cbLine = chroma ? reinterpret_cast<const Sample*>(p.cb + ptrdiff_t(oy >> p.chromaShiftY) * p.cbStride) : nullptr;
            const auto* crLine = chroma ? reinterpret_cast<const Sample*>(p.cr + ptrdiff_t(oy >> p.chromaShiftY) * p.crStride) : nullptr;
            for (int ox = 0; ox < outW; ++ox) {
                // Neighbouring pixels share the nearest stored chroma sample, without
                // interpolation: at shift 1, pixels 0 and 1 both use sample 0.
                const int c = ox >> p.chromaShiftX;
                // A 10-bit sample sits in 16 bits and could hold more than 1023; min() keeps it
                // inside the tables.
                out[ox] = pixel(std::min<int>(top, yLine[ox]), chroma ? std::min<int>(top, cbLine[c]) : 0,
                                chroma ? std::min<int>(top, crLine[c]) : 0);
            }
            continue;
        }
        sumRow<Sample>(p.y, p.yStride, p.width, p.height, factor, factor, oy, ys, yn);
        if (chroma) {
            sumRow<Sample>(p.cb, p.cbStride, chromaW, chromaH, cbx, cby, oy, cbs, cn);
            // Refills cn with the same counts, as both chroma planes have the same size and
            // blocks.
            sumRow<Sample>(p.cr, p.crStride, chromaW, chromaH, cbx, cby, oy, crs, cn);
        }
        const auto mean = [top](uint32_t sum, uint32_t n, int none) {
            // Half of n is added to round to nearest: a sum of 10 over 4 samples gives 3.
            return n == 0 ? none : int(std::min<uint32_t>(top, (sum + n / 2) / n));
        };
        for (int ox = 0; ox < outW; ++ox)
            out[ox] = pixel(mean(ys[ox], yn[ox], 0), chroma ? mean(cbs[ox], cn[ox], midChroma) : 0,
                            chroma ? mean(crs[ox], cn[ox], midChroma) : 0);
    }
    return image;
}

}  // namespace

// The two numbers are the weights of red and blue in luma; green's is the rest. Codes not listed
// give nullopt, so the caller must handle having no matrix.
std::optional<Matrix> matrixOf(int matrixCoefficients, bool fullRange) {
    switch (matrixCoefficients) {
    // These weights would leave kg at 0, but Tables takes its identity branch before dividing by
    // it.
    case 0: return Matrix{1, 0, fullRange, true};  // identity: planar GBR
    case 1: return Matrix{0.2126, 0.0722, fullRange};   // BT.709
    case 2:                                             // unspecified: taken as BT.601
    case 5:
    case 6: return Matrix{0.299, 0.114, fullRange};     // BT.601
    case 4: return Matrix{0.30, 0.11, fullRange};       // FCC
    case 7: return Matrix{0.212, 0.087, fullRange};     // SMPTE 240M
    case 9:
    case 10: return Matrix{0.2627, 0.0593, fullRange};  // BT.2020
    default: return std::nullopt;
    }
}

QImage convert(const Planes& p, const Matrix& matrix, int factor) {
    const bool chroma = p.cb && p.cr;
    // Below 8 bits the shift by bits - 8 in Tables would be negative; above 16 a sample would not
    // fit uint16_t.
    if (!p.y || p.width <= 0 || p.height <= 0 || factor < 1 || p.bits < 8 || p.bits > 16) return {};
    // Identity needs all three planes at full size, since each one is a colour channel of its own.
    if (matrix.identity && (!chroma || p.chromaShiftX || p.chromaShiftY)) return {};
    if (chroma && (p.chromaShiftX < 0 || p.chromaShiftX > 1 || p.chromaShiftY < 0 || p.chromaShiftY > 1)) return {};
    // From 9 bits up, each sample is read as two bytes in the machine's own order, with strides
    // still counted in bytes.
    return p.bits == 8 ? convertAs<uint8_t>(p, matrix, factor) : convertAs<uint16_t>(p, matrix, factor);
}

}  // namespace YCbCrToRgb
