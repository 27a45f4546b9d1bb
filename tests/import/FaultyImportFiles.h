#pragma once
#include "import/ImportFiles.h"
#include "platform/SafeFiles.h"
#include <QString>
#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

// The real file system under the import engine, except for the calls a test scripts: a
// primitive fails with an errno (only on paths holding a text, after letting some through,
// a number of times or for ever) without doing anything, and writes can be made to fall
// short. Every call is logged with its path, so a test can tell which attempt wrote where.
class FaultyImportFiles : public ImportFiles {
public:
    enum class Call { openCard, readAt, createCopy, write, sync, close, remove, rename, readBack };
    struct Fault {
        Call call;
        int error;
        QString pathContains;  // rename: the new name's path
        int skip = 0;          // matching calls let through first
        int times = -1;        // matching calls failed after that; -1: all
    };
    std::vector<Fault> faults;
    std::size_t writeAtMost = 0;  // the most bytes one write takes; 0: all
    bool noExclusiveRename = false;  // a file system that refuses an exclusive rename and links

    int count(Call call, const QString& pathContains = {}) const {
        std::lock_guard<std::mutex> guard(lock_);
        int n = 0;
        for (const auto& [c, path] : log_) n += c == call && path.contains(pathContains);
        return n;
    }

    int openCard(const QString& p, int& fd) override {
        const int rc = fault(Call::openCard, p) ?: ImportFiles::openCard(p, fd);
        return opened(p, fd, rc);
    }
    int createCopy(const QString& p, int& fd) override {
        const int rc = fault(Call::createCopy, p) ?: ImportFiles::createCopy(p, fd);
        return opened(p, fd, rc);
    }
    int readAt(int fd, void* b, std::size_t n, std::int64_t at, std::size_t& got) override {
        return fault(Call::readAt, pathOf(fd)) ?: ImportFiles::readAt(fd, b, n, at, got);
    }
    int write(int fd, const void* d, std::size_t n, std::size_t& written) override {
        if (const int e = fault(Call::write, pathOf(fd))) return e;
        return ImportFiles::write(fd, d, writeAtMost > 0 ? std::min(n, writeAtMost) : n, written);
    }
    int sync(int fd) override { return fault(Call::sync, pathOf(fd)) ?: ImportFiles::sync(fd); }
    // A descriptor is always released, so a test process never runs out of them.
    int close(int fd) override {
        const int f = fault(Call::close, pathOf(fd));
        const int rc = ImportFiles::close(fd);
        return f ?: rc;
    }
    int remove(const QString& p) override { return fault(Call::remove, p) ?: ImportFiles::remove(p); }
    int rename(const QString& a, const QString& b) override {
        if (const int e = fault(Call::rename, b)) return e;
        if (!noExclusiveRename) return ImportFiles::rename(a, b);
        const auto refused = [](const char*, const char*) { return EINVAL; };
        return SafeFiles::renameNoReplace(a, b, {refused, refused});
    }
    FileHasher::Hash readBack(const QString& p, const AlignedBuffer& buffer) override {
        if (const int e = fault(Call::readBack, p)) throw ImportFailure{ImportFailure::read, "injected", e};
        return ImportFiles::readBack(p, buffer);
    }

private:
    int fault(Call call, const QString& path) {
        std::lock_guard<std::mutex> guard(lock_);
        log_.emplace_back(call, path);
        for (Fault& f : faults) {
            if (f.call != call || !path.contains(f.pathContains)) continue;
            if (f.skip > 0) {
                --f.skip;
                continue;
            }
            if (f.times == 0) continue;
            if (f.times > 0) --f.times;
            return f.error;
        }
        return 0;
    }
    int opened(const QString& path, int fd, int rc) {
        std::lock_guard<std::mutex> guard(lock_);
        if (rc == 0) paths_[fd] = path;
        return rc;
    }
    QString pathOf(int fd) const {
        std::lock_guard<std::mutex> guard(lock_);
        const auto it = paths_.find(fd);
        return it == paths_.end() ? QString() : it->second;
    }

    mutable std::mutex lock_;
    std::vector<std::pair<Call, QString>> log_;
    std::map<int, QString> paths_;
};
