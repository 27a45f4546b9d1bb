#pragma once
#include "platform/Sha256.h"
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <sys/types.h>

namespace ReadBack {
struct Result {
    int error = 0;  // 0, or the errno that stopped the read
    Sha256::Digest digest{};
    std::int64_t size = 0;
    bool atOpen = false;  // the file could not be opened at all
    // The file that was read, which may no longer be at the path.
    dev_t device = 0;
    ino_t inode = 0;
    bool ok() const { return error == 0; }
};

// SHA-256 and size of a file as it is on the drive, not in the page cache: the file is
// flushed, its cached pages dropped, then read with O_DIRECT into an aligned buffer
// (plain reads after the drop where O_DIRECT is refused).
Result sha256FromDrive(const QString& path);
// The same through the caller's buffer, which must be aligned to 4096 bytes with a
// capacity that is a multiple of 4096. The file is opened with O_NOATIME where the
// system allows it, so hashing a card file leaves its access time alone.
Result sha256FromDrive(const QString& path, void* buffer, std::size_t capacity);

// Drops the page cache of an open file (after flushing it), so the next read comes from
// the device.
void dropCachedPages(int fd);
}  // namespace ReadBack
