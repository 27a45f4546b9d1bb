// One job of the program as a whole process, for bench/startup.sh to time beside the reference
// tools: linked with every library the program links (see CMakeLists.txt), so it starts as the
// program starts, does the one job and ends.
//   bench_process_probe thumbnail FILE   the 448-pixel thumbnail of one file
//   bench_process_probe metadata FOLDER  the metadata of every file of a folder, without the
//                                        folder's cache file (removed first), on the loader's threads
#include "formats/MediaKind.h"
#include "imaging/Decoder.h"
#include "library/FolderScanner.h"
#include "library/MetaCache.h"
#include "library/MetadataLoader.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

namespace {

int thumbnail(const QString& path) {
    const auto kind = Formats::kind(QFileInfo(path).suffix());
    if (!kind) return 2;
    const DecodedImage thumb = Decoder::decode(path, *kind, std::nullopt, 448);
    if (thumb.image.isNull()) return 1;
    std::printf("%dx%d %s\n", thumb.image.width(), thumb.image.height(), qPrintable(thumb.label));
    return 0;
}

int metadata(int argc, char** argv, const QString& folder) {
    QCoreApplication app(argc, argv);
    const auto photos = FolderScanner::list(folder);
    if (!photos) return 2;
    QFile::remove(MetaCache::path(folder));
    MetadataLoader loader;
    bool done = false;
    size_t count = 0;
    loader.load(*photos, folder, [&](const MetadataLoader::Batch& batch, bool last) {
        count += batch.size();
        done = last;
    });
    while (!done) {
        loader.waitForIdle();
        QCoreApplication::processEvents();
    }
    std::printf("%zu files\n", count);
    return count == photos->size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "thumbnail") == 0) return thumbnail(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "metadata") == 0) return metadata(argc, argv, QString::fromLocal8Bit(argv[2]));
    std::fputs("usage: bench_process_probe thumbnail FILE | metadata FOLDER\n", stderr);
    return 2;
}
