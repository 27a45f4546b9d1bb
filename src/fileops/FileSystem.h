#pragma once
#include "platform/Sha256.h"
#include <QString>
#include <cstddef>
#include <sys/stat.h>

// The file primitives that copy, move and rename stand on, each returning 0 or an errno
// value. `real()` calls the system; tests derive from it to make a chosen call fail, which
// is how every step of a copy or a rename is shown to fail safely.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    static FileSystem& real();

    // Gives `from` the name `to` only when nothing is there (see SafeFiles).
    virtual int rename(const QString& from, const QString& to);
    virtual int remove(const QString& path);
    // lstat: a dangling link still counts as something at that name.
    virtual int info(const QString& path, struct stat& st);
    virtual int openRead(const QString& path, int& fd);
    // fstat of an open file.
    virtual int status(int fd, struct stat& st);
    // Creates a file that did not exist, readable and writable by the owner only.
    virtual int createNew(const QString& path, int& fd);
    // Reads up to `size` bytes; `got` 0 at the end of the file.
    virtual int read(int fd, void* buffer, std::size_t size, std::size_t& got);
    // Writes all `size` bytes.
    virtual int write(int fd, const void* data, std::size_t size);
    // Gives the file the permissions and modification time of `source`.
    virtual int keepAttributes(int fd, const struct stat& source);
    // fdatasync: the content is on the drive.
    virtual int sync(int fd);
    virtual int close(int fd);
    // SHA-256 of the file as the drive holds it, not as the page cache does.
    virtual int hashFromDrive(const QString& path, Sha256::Digest& digest);
    virtual int syncFolder(const QString& folder);
};
