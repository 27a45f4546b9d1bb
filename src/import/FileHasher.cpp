/*
 * Hashes a file as the drive holds it and pushes whole blocks out to a descriptor, turning error
 * codes into ImportFailure exceptions that carry a sentence ready to show. The reading side rests
 * on ReadBack, the writing side on ImportFiles::write, so a substitute passed as files can shorten
 * or fail single writes. Nothing is kept between calls; the caller owns the buffer and the
 * descriptor.
 */
#include "import/FileHasher.h"
#include "import/ImportFiles.h"
#include "fileops/Hex.h"
#include "import/ImportModel.h"
#include "platform/ReadBack.h"
#include "platform/SafeFiles.h"
#include <QFileInfo>
#include <stdlib.h>
#include <unistd.h>
#include <cerrno>
#include <new>

AlignedBuffer::AlignedBuffer(std::size_t capacity) : capacity_(capacity) {
    void* raw = nullptr;
    // posix_memalign returns its error instead of setting errno, and data_ takes the pointer only
    // after success.
    if (::posix_memalign(&raw, 16384, capacity) != 0) throw std::bad_alloc();
    data_.reset(raw);
}

// Memory from posix_memalign must go back through free, not delete.
void AlignedBuffer::Free::operator()(void* p) const { ::free(p); }

namespace FileHasher {
Hash sha256AndSize(const QString& path, const AlignedBuffer& buffer) {
    const ReadBack::Result r = ReadBack::sha256FromDrive(path, buffer.data(), buffer.capacity());
    const QString name = QFileInfo(path).fileName();
    if (!r.ok()) {
        const QString what = r.atOpen ? QStringLiteral("Couldn't open ") : QStringLiteral("Couldn't read ");
        throw ImportFailure{ImportFailure::read,
                            what + name + QStringLiteral(" (") + SafeFiles::errorText(r.error) + u')'};
    }
    return {hex(r.digest), r.size, r.device, r.inode};
}
}  // namespace FileHasher

void writeAll(int fd, const void* data, std::int64_t count, const QString& place) {
    writeAll(fd, data, count, place, *ImportFiles::real());
}

void writeAll(int fd, const void* data, std::int64_t count, const QString& place, ImportFiles& files) {
    const char* p = static_cast<const char*>(data);
    std::int64_t done = 0;
    while (done < count) {
        std::size_t written = 0;
        int err = files.write(fd, p + done, std::size_t(count - done), written);
        // An interrupted write took nothing, so the same bytes are offered again.
        if (err == EINTR) continue;
        if (err == 0 && written == 0) err = EIO;  // a drive that takes nothing would loop for ever
        if (err == 0) {
            // A short write moves the start forward: with count 10 and 4 taken, the next call
            // offers 6 bytes from p + 4.
            done += std::int64_t(written);
            continue;
        }
        const QString text = QStringLiteral("Couldn't write to ") + volumeName(place) + QStringLiteral(" (") +
                             SafeFiles::errorText(err) + u')';
        if (err == EFBIG) throw ImportFailure{ImportFailure::refused, text, err};  // too large for this file system
        if (err == ENOSPC) throw ImportFailure{ImportFailure::write, volumeName(place) + QStringLiteral(" is full"), err};
        throw ImportFailure{ImportFailure::write, text, err};
    }
}
