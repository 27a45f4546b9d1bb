#pragma once
#include "fileops/FileSystem.h"
#include <cerrno>
#include <atomic>
#include <set>

// The real file system, except that the calls numbered in `failing` (counting every
// primitive from 1) fail with EIO without doing anything. From call `diesAt` on every call
// fails: the program can no longer touch files, as if the drive went away.
class FaultyFileSystem : public FileSystem {
public:
    explicit FaultyFileSystem(std::set<long> failing = {}, long diesAt = 0)
        : failing_(std::move(failing)), diesAt_(diesAt) {}
    long calls() const { return calls_; }
    // Whether any call failed so far.
    bool failed() const { return failures_ > 0; }

    int rename(const QString& a, const QString& b) override { return fault() ?: FileSystem::rename(a, b); }
    int remove(const QString& p) override { return fault() ?: FileSystem::remove(p); }
    int info(const QString& p, struct stat& st) override { return fault() ?: FileSystem::info(p, st); }
    int openRead(const QString& p, int& fd) override { return fault() ?: FileSystem::openRead(p, fd); }
    int createNew(const QString& p, int& fd) override { return fault() ?: FileSystem::createNew(p, fd); }
    int read(int fd, void* b, std::size_t n, std::size_t& got) override {
        return fault() ?: FileSystem::read(fd, b, n, got);
    }
    int write(int fd, const void* d, std::size_t n) override { return fault() ?: FileSystem::write(fd, d, n); }
    int keepAttributes(int fd, const struct stat& st) override {
        return fault() ?: FileSystem::keepAttributes(fd, st);
    }
    int sync(int fd) override { return fault() ?: FileSystem::sync(fd); }
    // A descriptor is always released, so a test process never runs out of them.
    int close(int fd) override {
        const int f = fault();
        const int rc = FileSystem::close(fd);
        return f ?: rc;
    }
    int hashFromDrive(const QString& p, Sha256::Digest& d) override {
        return fault() ?: FileSystem::hashFromDrive(p, d);
    }
    int syncFolder(const QString& f) override { return fault() ?: FileSystem::syncFolder(f); }

private:
    int fault() {
        const long call = ++calls_;
        if (failing_.count(call) || (diesAt_ > 0 && call >= diesAt_)) {
            ++failures_;
            return EIO;
        }
        return 0;
    }
    std::set<long> failing_;
    long diesAt_;
    std::atomic<long> calls_ = 0;  // a copy is finished on a second thread
    std::atomic<long> failures_ = 0;
};
