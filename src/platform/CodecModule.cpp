#include "platform/CodecModule.h"
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

std::atomic<bool> g_loaded{false};

// The folders it may lie in, most likely first: beside the program, in the install's library
// folder (reached from the program's own folder), in the build tree the program came from.
QStringList folders() {
    // The program's folder without QCoreApplication, which command-line modes run before.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString own = QFileInfo(program).absolutePath();
    return {own, QDir::cleanPath(own + QLatin1Char('/') + QStringLiteral(QUILLMOOR_CODECS_FROM_BIN)),
            QStringLiteral(QUILLMOOR_CODECS_BUILD_DIR)};
}

QLibrary* load() {
    for (const QString& folder : folders()) {
        const QString file = folder + QStringLiteral("/libquillmoor-codecs.so");
        if (!QFileInfo::exists(file)) continue;
        auto* library = new QLibrary(file);  // kept for the life of the process
        library->setLoadHints(QLibrary::PreventUnloadHint);
        if (library->load()) {
            g_loaded = true;
            return library;
        }
        std::fprintf(stderr, "quillmoor: %s\n", qPrintable(library->errorString()));
        delete library;
    }
    std::fputs("quillmoor: the codec module libquillmoor-codecs.so was not found: videos and HEIF files "
               "cannot be read\n", stderr);
    return nullptr;
}

}  // namespace

void* CodecModule::entry(const char* name) {
    static QLibrary* const library = load();
    return library ? reinterpret_cast<void*>(library->resolve(name)) : nullptr;
}

bool CodecModule::isLoaded() { return g_loaded; }
