#pragma once
#include "formats/ByteSource.h"
#include <QSize>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The ranges a walk over a RAW file's structures offers as JPEG previews, each measured once:
// a damaged or hostile file may name one region thousands of times, or thousands of regions,
// so a walk measures no more than maxRanges JPEGs. One object serves one walk.
class PreviewCandidates {
public:
    explicit PreviewCandidates(const ByteSource& source) : source_(source) {}

    // The frame size of the JPEG at begin..<end, or nothing when the range is no preview: out
    // of the file, longer than any preview (ByteSource::maxCopy, so a preview found can always
    // be copied), without a start-of-image marker or a frame, already offered, or past the
    // number of JPEGs a walk measures.
    std::optional<QSize> frame(int64_t begin, int64_t end);

    static constexpr size_t maxRanges = 32;

private:
    const ByteSource& source_;
    std::vector<std::pair<int64_t, int64_t>> offered_;
};
