/*
 * Makes the cheap checks on bounds, marker and repeats before a JPEG is measured.
 */
#include "formats/PreviewCandidates.h"

#include "formats/Bytes.h"
#include "formats/RawExif.h"

#include <algorithm>

std::optional<QSize> PreviewCandidates::frame(int64_t begin, int64_t end) {
    if (begin < 0 || end < begin || end > source_.size() || end - begin > ByteSource::maxCopy) return std::nullopt;
    if (Bytes{&source_, false}.u16(begin) != 0xFFD8) return std::nullopt;
    const std::pair range{begin, end};
    if (offered_.size() >= maxRanges || std::find(offered_.begin(), offered_.end(), range) != offered_.end())
        return std::nullopt;
    // Stored before measuring, so a range without a usable frame also counts toward the limit and
    // is not measured again.
    offered_.push_back(range);
    const auto size = RawExif::jpegSize(source_, begin, end);
    if (!size || size->isEmpty()) return std::nullopt;
    return size;
}
