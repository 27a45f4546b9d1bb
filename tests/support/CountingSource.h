#pragma once
// A seam for bounding what a reader takes from a file without timing it.
#include "formats/ByteSource.h"

#include <algorithm>

// Passes reads through to another source and counts them: the bytes read, the number of
// reads, and the longest single read, which is also the largest buffer a reader fills at once
// (ByteSource::copy reads a range into its buffer in one call).
class CountingSource final : public ByteSource {
public:
    explicit CountingSource(const ByteSource& inner) : inner_(inner) {}
    int64_t size() const override { return inner_.size(); }
    bool read(int64_t offset, void* dst, int64_t len) const override {
        bytesRead_ += len;
        ++reads_;
        largestRead_ = std::max(largestRead_, len);
        return inner_.read(offset, dst, len);
    }

    int64_t bytesRead() const { return bytesRead_; }
    int64_t reads() const { return reads_; }
    int64_t largestRead() const { return largestRead_; }

private:
    const ByteSource& inner_;
    mutable int64_t bytesRead_ = 0, reads_ = 0, largestRead_ = 0;
};
