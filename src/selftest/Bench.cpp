/*
 * Times the decoding work for one folder and prints the figures to standard output. run lists and
 * sorts the photos, then takes them one at a time through the metadata read, the embedded JPEG of
 * a raw file, the info rows and three decodes at growing sizes. Metadata, extraction and the
 * scaled thumbnail are timed here with now(); the three decodes report their own milliseconds. One
 * value per photo goes into each of four lists, which are averaged once the loop is done.
 */
#include "selftest/Bench.h"
#include "formats/RawPreview.h"
#include "imaging/Decoder.h"
#include "imaging/ImageSource.h"
#include "library/FolderScanner.h"
#include "library/MetadataLoader.h"
#include <QDateTime>
#include <cmath>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

namespace Bench {
namespace {
// Wall-clock seconds; the differences are the timings.
double now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Every number is written in the C locale with one decimal, whatever the desktop's language.
QString ms(double value) {
    return QString::number(value, 'f', 1);
}

// Text leaves as UTF-8 whatever the locale, and the length is counted in bytes, since the dot
// separator takes two. Nothing is flushed here; run does that after each photo.
void write(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Plain character-code order of the names (capitals first, "10" before "9"), stable.
std::vector<PhotoRef> photosOf(const QString& folder) {
    // A folder that can't be listed is treated as an empty one, so run prints "0 files" and no
    // averages.
    std::vector<PhotoRef> photos = FolderScanner::list(folder).value_or(std::vector<PhotoRef>{});
    std::stable_sort(photos.begin(), photos.end(), [](const PhotoRef& a, const PhotoRef& b) {
        return QString::compare(a->name, b->name, Qt::CaseSensitive) < 0;
    });
    return photos;
}

QString capturedText(const std::optional<double>& captured) {
    if (!captured) return QStringLiteral("unknown");
    // Rounds down to whole milliseconds, also before 1970, where a plain cast would round towards
    // zero: -0.0005 s becomes -1 ms, not 0. The text is in UTC, which is why a fixed +0000 can
    // follow it; a captured value of 0.0 prints as "1970-01-01 00:00:00 +0000".
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(*captured * 1000.0)), Qt::UTC)
               .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral(" +0000");
}

// The JPEG's stored size from its header: "WxH", or empty when it has none.
QString jpegSize(const QByteArray& jpeg) {
    // Bytes that can't be opened as an image give a null source, and the default QSize counts as
    // empty, so both cases end in the same empty text.
    const auto source = ImageSource::fromBytes(jpeg);
    const QSize size = source ? source->size() : QSize();
    if (size.isEmpty()) return QString();
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The list must hold at least one value, since an empty one would divide 0.0 by 0. run only calls
// this when there are photos.
double mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}
}  // namespace

// Works through the photos strictly one after another, so no measurement competes with another one
// started here. A photo that fails to decode still gets its block and still counts in the
// averages.
void run(const QString& folder) {
    const std::vector<PhotoRef> photos = photosOf(folder);
    write(QStringLiteral("Benchmark: %1 files in %2\n").arg(photos.size()).arg(folder));

    std::vector<double> metadataTimes, thumbTimes, screenTimes, fullTimes;
    for (const PhotoRef& photo : photos) {
        double start = now();
        const Meta meta = MetadataLoader::read(photo->path, photo->kind);
        const double metadataMs = (now() - start) * 1000.0;

        QString embedded = QStringLiteral("-");
        // Stays 0.0 for photos that aren't raw and for raw files without an embedded JPEG, so
        // their block reads "(extract 0.0 ms)".
        double extractMs = 0.0;
        QString scaledText;
        if (photo->kind == MediaKind::raw) {
            start = now();
            const auto found = RawPreview::embeddedJPEG(photo->path);
            // Taken before jpegSize opens the JPEG below, so reading its header isn't counted as
            // extraction.
            const double elapsed = (now() - start) * 1000.0;
            if (found) {
                extractMs = elapsed;
                // Whole kilobytes, rounded down: 2047 bytes print as 1 KB.
                embedded = QStringLiteral("%1 %2 %3 KB")
                               .arg(found->label, jpegSize(found->data))
                               .arg(found->data.size() / 1024);
            } else {
                embedded = QStringLiteral("NOT FOUND");
            }
            // The decoder's general thumbnail road on the same JPEG, outside every timing
            // above: the second read is not measured.
            if (const auto again = RawPreview::embeddedJPEG(photo->path)) {
                if (auto source = ImageSource::fromBytes(again->data)) {
                    // The clock starts once the source is open, so this covers the thumbnail call
                    // alone. It uses 2560, the same limit as the screen preview below, so the two
                    // figures printed side by side can be compared.
                    start = now();
                    (void)Decoder::thumbnail(*source, 2560);
                    scaledText = QStringLiteral(" (scaled-thumbnail method: %1 ms)")
                                     .arg(ms((now() - start) * 1000.0));
                }
            }
        }

        // The item is filled from the metadata already read, so the info rows are built from the
        // same size, orientation and capture time as the rest of the block. This work falls
        // outside the timings.
        PhotoItem item(photo->path, photo->kind, photo->fileSize, photo->modified);
        item.captured = meta.captured;
        item.pixelWidth = meta.width;
        item.pixelHeight = meta.height;
        item.orientation = meta.orientation;
        QStringList rows;
        for (const auto& [label, value] : MetadataLoader::details(item))
            rows << label + QStringLiteral(": ") + value;

        // Three separate decodes of the same path, limited to 448, to 2560 and not at all. The
        // file was read before this, so the system may already hold it in its cache; changing the
        // order of the steps can change the figures.
        const DecodedImage thumb = Decoder::decode(photo->path, photo->kind, meta.orientation, 448);
        const DecodedImage screen = Decoder::decode(photo->path, photo->kind, meta.orientation, 2560);
        const DecodedImage full =
            Decoder::decode(photo->path, photo->kind, meta.orientation, std::nullopt);
        const QString fullSize = full.image.isNull()
                                     ? QStringLiteral("FAILED")
                                     : QStringLiteral("%1x%2")
                                           .arg(full.image.width())
                                           .arg(full.image.height());

        // Each list gets exactly one value per photo, failed decodes included, so the four
        // averages are taken over the same photos.
        metadataTimes.push_back(metadataMs);
        thumbTimes.push_back(thumb.milliseconds);
        screenTimes.push_back(screen.milliseconds);
        fullTimes.push_back(full.milliseconds);

        const QString dot = QStringLiteral(" \u00B7 ");
        write(photo->name + u'\n' +
              QStringLiteral("  raw %1x%2 orient %3")
                  .arg(meta.width).arg(meta.height).arg(meta.orientation) +
              dot + QStringLiteral("captured ") + capturedText(meta.captured) + u'\n' +
              QStringLiteral("  embedded: ") + embedded +
              QStringLiteral(" (extract %1 ms)\n").arg(ms(extractMs)) +
              QStringLiteral("  metadata %1 ms").arg(ms(metadataMs)) + dot +
              QStringLiteral("thumbnail %1 ms").arg(ms(thumb.milliseconds)) + dot +
              QStringLiteral("screen preview %1 ms").arg(ms(screen.milliseconds)) + scaledText + dot +
              QStringLiteral("full %1 %2 ms [%3]\n").arg(fullSize, ms(full.milliseconds), full.label) +
              QStringLiteral("  info: ") + rows.join(QStringLiteral(" | ")) + u'\n');
        // Puts the finished block out at once, also when the output goes to a pipe or file, so it
        // isn't lost if a later photo ends the program.
        std::fflush(stdout);
    }

    if (!photos.empty()) {
        const QString dot = QStringLiteral(" \u00B7 ");
        write(QStringLiteral("\nAverages") + dot +
              QStringLiteral("metadata %1 ms").arg(ms(mean(metadataTimes))) + dot +
              QStringLiteral("thumbnail %1 ms").arg(ms(mean(thumbTimes))) + dot +
              QStringLiteral("screen preview %1 ms").arg(ms(mean(screenTimes))) + dot +
              QStringLiteral("full resolution %1 ms\n").arg(ms(mean(fullTimes))));
    }
    std::fflush(stdout);
}
}  // namespace Bench
