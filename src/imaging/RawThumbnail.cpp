/*
 * Locates the largest embedded preview as a byte range first and copies only that range; a failure
 * at either step, or an empty copy, gives nullopt.
 */
#include "imaging/RawThumbnail.h"

#include "formats/EmbeddedPreviews.h"

namespace RawThumbnail {

std::optional<Preview> largestPreview(const ByteSource& source) {
    const auto found = EmbeddedPreviews::largest(source);
    if (!found) return std::nullopt;
    auto data = source.copy(found->begin, found->end);
    if (!data || data->isEmpty()) return std::nullopt;
    return Preview{std::move(*data), found->orientation};
}

std::optional<Preview> largestPreview(const QString& path) {
    const auto source = FileSource::open(path);
    if (!source) return std::nullopt;
    return largestPreview(*source);
}

}  // namespace RawThumbnail
