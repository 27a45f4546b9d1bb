// Time to a 448-pixel thumbnail from a CR3, a CR2, a NEF, a RAF, a RW2 and a 24 MP JPEG, and
// the bytes read from each RAW file per thumbnail, against decoding the embedded JPEG alone;
// the 24 MP JPEG's full and scaled decodes against djpeg's on the same file, by turns.
#include "ReferenceTools.h"
#include "formats/ByteSource.h"
#include "formats/RawPreview.h"
#include "imaging/Decoder.h"
#include "imaging/ImageSource.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <sys/resource.h>

namespace {

constexpr int thumbPixels = 448;

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// A JPEG of the given size at the given quality.
QByteArray photoJpeg(QSize size, int quality) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Smooth gradients with a little grain, about as costly to decode as a real photo.
        for (int x = 0; x < size.width(); ++x) {
            const int grain = int((uint32_t(x * 2654435761u) ^ uint32_t(y * 40503u)) >> 28);
            line[x] = qRgb((x / 24 + grain) & 255, (y / 16 + grain) & 255, ((x + y) / 40) & 255);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

const QString& jpeg24() {
    static const QString path = [] {
        const QString p = scratch().filePath("24mp.jpg");
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(photoJpeg({6000, 4000}, 90));
        return p;
    }();
    return path;
}

// The 350D sample with a 5472 x 3648 JPEG appended as its IFD0 image, as modern bodies store it.
const QString& cr2WithJpeg() {
    static const QString path = [] {
        QFile in(QStringLiteral(QUILLMOOR_TESTDATA) + "/raw/cr2/Canon_EOS_350D_stripped.cr2");
        in.open(QIODevice::ReadOnly);
        QByteArray file = in.readAll();
        const QByteArray jpeg = photoJpeg({5472, 3648}, 90);
        const quint32 offset = quint32(file.size());
        file += jpeg;
        const quint32 ifd0 = qFromLittleEndian<quint32>(file.constData() + 4);
        const int n = qFromLittleEndian<quint16>(file.constData() + ifd0);
        for (int e = 0; e < n; ++e) {
            char* p = file.data() + ifd0 + 2 + 12 * e;
            const quint16 tag = qFromLittleEndian<quint16>(p);
            if (tag == 273) qToLittleEndian<quint32>(offset, p + 8);
            if (tag == 279) qToLittleEndian<quint32>(quint32(jpeg.size()), p + 8);
        }
        const QString p = scratch().filePath("IMG_0001.CR2");
        QFile out(p);
        out.open(QIODevice::WriteOnly);
        out.write(file);
        return p;
    }();
    return path;
}

// A RAW file as a camera writes it: the sample's directories, `preview` at the offsets
// `point` writes into them, and sensor data after it up to `size` bytes (zeros: what a reader
// that reads everything pays for is the reading, not the contents).
QString rawWithPreview(const char* sample, const char* name, const QByteArray& preview, qint64 size,
                       const std::function<void(QByteArray&, quint32 offset, quint32 length)>& point) {
    QFile in(QStringLiteral(QUILLMOOR_TESTDATA) + "/raw/" + sample);
    in.open(QIODevice::ReadOnly);
    QByteArray file = in.readAll();
    const quint32 offset = quint32(file.size());
    file += preview;
    point(file, offset, quint32(preview.size()));
    const QString p = scratch().filePath(name);
    QFile out(p);
    out.open(QIODevice::WriteOnly);
    out.write(file);
    out.resize(size);
    return p;
}

// The 12-byte TIFF entry of `tag` in the directory at `ifd` (little-endian), or null.
char* entry(QByteArray& file, quint32 ifd, quint16 tag) {
    const int n = qFromLittleEndian<quint16>(file.constData() + ifd);
    for (int e = 0; e < n; ++e) {
        char* p = file.data() + ifd + 2 + 12 * e;
        if (qFromLittleEndian<quint16>(p) == tag) return p;
    }
    return nullptr;
}

// A NEF of `size` bytes whose first SubIFD holds a 1620 x 1080 JPEG, as a D70's does.
QString nefOf(const char* name, qint64 size) {
    return rawWithPreview("nef/Nikon_D70_stripped.nef", name, photoJpeg({1620, 1080}, 90), size,
                          [](QByteArray& file, quint32 offset, quint32 length) {
                              constexpr quint32 subIfd0 = 1002;  // where the sample's first SubIFD lies
                              qToLittleEndian<quint32>(offset, entry(file, subIfd0, 513) + 8);
                              qToLittleEndian<quint32>(length, entry(file, subIfd0, 514) + 8);
                          });
}

const QString& nef() {
    static const QString path = nefOf("DSC_0001.NEF", 24 << 20);
    return path;
}

// One as large as the biggest RAW files, for four decoding threads at once.
const QString& nef500() {
    static const QString path = nefOf("DSC_0002.NEF", qint64(500) << 20);
    return path;
}

// A 50 MB RAF whose header JPEG is 1920 x 1280, carrying the sample's EXIF block.
const QString& raf() {
    static const QString path = [] {
        QFile in(QStringLiteral(QUILLMOOR_TESTDATA) + "/raw/raf/FujiFilm_FinePix_S5Pro_stripped.raf");
        in.open(QIODevice::ReadOnly);
        const QByteArray sample = in.readAll();
        const quint32 at = qFromBigEndian<quint32>(sample.constData() + 84);
        const int app1 = 2 + qFromBigEndian<quint16>(sample.constData() + at + 4);  // its marker, then its length
        const QByteArray jpeg = photoJpeg({1920, 1280}, 90);
        const QByteArray preview = jpeg.left(2) + sample.mid(at + 2, app1) + jpeg.mid(2);
        return rawWithPreview("raf/FujiFilm_FinePix_S5Pro_stripped.raf", "DSCF0001.RAF", preview, 50 << 20,
                              [](QByteArray& file, quint32 offset, quint32 length) {
                                  qToBigEndian<quint32>(offset, file.data() + 84);
                                  qToBigEndian<quint32>(length, file.data() + 88);
                              });
    }();
    return path;
}

// A 20 MB RW2 whose JpgFromRaw is 1920 x 1440.
const QString& rw2() {
    static const QString path = rawWithPreview(
        "rw2/Panasonic_DMC-LX3_stripped.rw2", "P1000001.RW2", photoJpeg({1920, 1440}, 90), 20 << 20,
        [](QByteArray& file, quint32 offset, quint32 length) {
            char* jpg = entry(file, qFromLittleEndian<quint32>(file.constData() + 4), 0x002E);
            qToLittleEndian<quint32>(length, jpg + 4);
            qToLittleEndian<quint32>(offset, jpg + 8);
        });
    return path;
}

const QString cr3() { return QStringLiteral(QUILLMOOR_TESTDATA) + "/raw/cr3/Canon_EOS_R6_pruned.CR3"; }

void thumbnail(benchmark::State& state, const QString& path, MediaKind kind) {
    const qint64 fileSize = QFileInfo(path).size();
    ByteSourceStats::reset();
    for (auto _ : state) {
        const DecodedImage d = Decoder::decode(path, kind, std::nullopt, thumbPixels);
        if (d.image.isNull()) state.SkipWithError("no image");
        benchmark::DoNotOptimize(d.image.constBits());
    }
    // Over all threads: each one's share of the process-wide count.
    const double thumbnails = double(state.iterations()) * state.threads();
    state.counters["bytes_read"] =
        benchmark::Counter(double(ByteSourceStats::totalRead()) / thumbnails, benchmark::Counter::kAvgThreads);
    state.counters["file_bytes"] = benchmark::Counter(double(fileSize), benchmark::Counter::kAvgThreads);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The process's peak so far: run one benchmark alone to read it.
    state.counters["peak_rss_mb"] = benchmark::Counter(double(usage.ru_maxrss) / 1024.0, benchmark::Counter::kAvgThreads);
}

void embeddedAlone(benchmark::State& state, const QString& path) {
    const auto found = RawPreview::embeddedJPEG(path);
    if (!found) {
        state.SkipWithError("no embedded JPEG");
        return;
    }
    for (auto _ : state) {
        auto source = ImageSource::fromBytes(found->data);
        QImage image = Decoder::fastDecode(*source, thumbPixels, 1);
        if (Decoder::needsShrink(image.size(), thumbPixels)) image = Decoder::shrink(image, thumbPixels);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["jpeg_bytes"] = double(found->data.size());
}

}  // namespace

static void BM_ThumbnailCR3(benchmark::State& s) { thumbnail(s, cr3(), MediaKind::raw); }
static void BM_EmbeddedJpegAloneCR3(benchmark::State& s) { embeddedAlone(s, cr3()); }
static void BM_ThumbnailCR2(benchmark::State& s) { thumbnail(s, cr2WithJpeg(), MediaKind::raw); }
static void BM_EmbeddedJpegAloneCR2(benchmark::State& s) { embeddedAlone(s, cr2WithJpeg()); }
static void BM_ThumbnailNEF(benchmark::State& s) { thumbnail(s, nef(), MediaKind::raw); }
static void BM_ThumbnailNEF500MB(benchmark::State& s) { thumbnail(s, nef500(), MediaKind::raw); }
static void BM_ThumbnailRAF(benchmark::State& s) { thumbnail(s, raf(), MediaKind::raw); }
static void BM_ThumbnailRW2(benchmark::State& s) { thumbnail(s, rw2(), MediaKind::raw); }
static void BM_ThumbnailJpeg24MP(benchmark::State& s) { thumbnail(s, jpeg24(), MediaKind::jpeg); }
static void BM_FullDecodeJpeg24MP(benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(Decoder::decode(jpeg24(), MediaKind::jpeg, std::nullopt, std::nullopt).image.constBits());
}
// The full view at 100 %: the whole picture, against djpeg writing it out as a PPM.
static void BM_FullDecodeJpeg24MPVsDjpeg(benchmark::State& s) {
    bench::againstTool(s, "djpeg", "libjpeg-turbo-progs", {"-outfile", "/dev/null", jpeg24()}, [] {
        const DecodedImage d = Decoder::decode(jpeg24(), MediaKind::jpeg, std::nullopt, std::nullopt);
        benchmark::DoNotOptimize(d.image.constBits());
    });
}
// The grid's thumbnail against djpeg's own 1/8 DCT-scaled decode.
static void BM_ThumbnailJpeg24MPVsDjpegEighth(benchmark::State& s) {
    bench::againstTool(s, "djpeg", "libjpeg-turbo-progs", {"-scale", "1/8", "-outfile", "/dev/null", jpeg24()}, [] {
        const DecodedImage d = Decoder::decode(jpeg24(), MediaKind::jpeg, std::nullopt, thumbPixels);
        benchmark::DoNotOptimize(d.image.constBits());
    });
}
BENCHMARK(BM_ThumbnailCR3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbeddedJpegAloneCR3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailCR2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbeddedJpegAloneCR2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailNEF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailNEF500MB)->Threads(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailRAF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailRW2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailJpeg24MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullDecodeJpeg24MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullDecodeJpeg24MPVsDjpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_ThumbnailJpeg24MPVsDjpegEighth)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
