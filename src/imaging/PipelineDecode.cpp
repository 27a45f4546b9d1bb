// The one place where the pipeline reaches the image decoder.
#include "imaging/ImagePipeline.h"
#include <QElapsedTimer>
#include <QImageReader>

ImagePipeline::Decode ImagePipeline::defaultDecode() {
    return [](const QString& path, MediaKind kind, std::optional<int> orientation,
              std::optional<int> maxPixel) {
        (void)kind;
        (void)orientation;
        QElapsedTimer timer;
        timer.start();
        // Interim road until the camera-file decoder is in: Qt's readers, upright, scaled
        // by the reader (DCT scaling for JPEG).
        QImageReader reader(path);
        reader.setAutoTransform(true);
        if (maxPixel) {
            const QSize size = reader.size();
            const int longer = std::max(size.width(), size.height());
            if (longer > *maxPixel)
                reader.setScaledSize(size.scaled(*maxPixel, *maxPixel, Qt::KeepAspectRatio));
        }
        DecodedImage out;
        out.image = reader.read();
        out.label = QStringLiteral("file");
        out.milliseconds = timer.nsecsElapsed() / 1e6;
        return out;
    };
}
