#include "browser/PipelineServices.h"
#include "imaging/Decoder.h"
#include "imaging/ImagePipeline.h"
#include "library/MetadataLoader.h"

namespace {
void takeSize(PhotoItem& p, const Meta& meta) {
    p.pixelWidth = meta.width;
    p.pixelHeight = meta.height;
    p.orientation = meta.orientation;
}
}  // namespace

FullViewServices pipelineServices(QObject* view) {
    FullViewServices s;
    s.cachedPreview = [](const PhotoItem& p) { return ImagePipeline::shared().cachedPreview(p); };
    s.cachedThumbnail = [](const PhotoItem& p) { return ImagePipeline::shared().cachedThumbnail(p); };
    s.preview = [view](const PhotoRef& p, int maxPixel, int priority, FullViewServices::ImageDone done) {
        ImagePipeline::shared().preview(p, maxPixel, priority, std::move(done), view);
    };
    s.full = [view](const PhotoRef& p, FullViewServices::ImageDone done) {
        ImagePipeline::shared().full(p, std::move(done), view);
    };
    s.readSize = [](PhotoItem& p) { takeSize(p, MetadataLoader::read(p.path, p.kind)); };
    s.details = [](const PhotoRef& copy) {
        // Shown before the folder's metadata arrived, a photo still gives the time it was
        // taken, not the time its file was last changed, and a GIF or a video its size.
        if (!copy->metaLoaded) {
            const Meta meta = MetadataLoader::read(copy->path, copy->kind);
            copy->captured = meta.captured;
            if (copy->pixelWidth == 0) takeSize(*copy, meta);
        }
        return MetadataLoader::details(*copy);
    };
    s.histogram = [](const QImage& image) {
        const QVector<double> bins = Decoder::histogram(image);
        return std::vector<float>(bins.begin(), bins.end());
    };
    return s;
}
