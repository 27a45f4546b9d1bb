#include "fileops/CopyFile.h"
#include "platform/Leftovers.h"
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {
constexpr std::size_t chunkSize = 4 << 20;
constexpr std::size_t slotCount = 4;

// The buffers a copy reads into, and the SHA-256 of what passes through them. For files
// of more than one chunk a thread of its own hashes each chunk while the next is read and
// written, so hashing adds nothing to the time of the copy.
class HashingRing {
public:
    HashingRing(bool hashing, bool threaded) : hashing_(hashing) {
        if (hashing && threaded) worker_ = std::thread([this] { work(); });
    }
    ~HashingRing() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        if (worker_.joinable()) worker_.join();
    }

    // The buffer to read the next chunk into, once the hasher is done with it.
    char* next() {
        const std::size_t slot = submitted_ % slotCount;
        if (worker_.joinable()) {
            std::unique_lock lock(m_);
            cv_.wait(lock, [&] { return submitted_ - hashed_ < slotCount; });
        }
        if (!slots_[slot]) slots_[slot].reset(new char[chunkSize]);
        return slots_[slot].get();
    }
    // The buffer from next() now holds n bytes; it stays untouched until hashed.
    void filled(std::size_t n) {
        const std::size_t slot = submitted_ % slotCount;
        if (!hashing_) {
            ++submitted_;
            return;
        }
        if (!worker_.joinable()) {
            hash_.update(slots_[slot].get(), n);
            ++submitted_;
            return;
        }
        {
            std::lock_guard lock(m_);
            sizes_[slot] = n;
            ++submitted_;
        }
        cv_.notify_all();
    }
    std::optional<Sha256::Digest> finish() {
        if (worker_.joinable()) {
            std::unique_lock lock(m_);
            cv_.wait(lock, [&] { return hashed_ == submitted_; });
        }
        return hash_.finish();
    }

private:
    void work() {
        std::unique_lock lock(m_);
        for (;;) {
            cv_.wait(lock, [&] { return stop_ || hashed_ < submitted_; });
            if (hashed_ == submitted_) return;  // stopping with nothing left
            const std::size_t slot = hashed_ % slotCount, n = sizes_[slot];
            lock.unlock();
            hash_.update(slots_[slot].get(), n);
            lock.lock();
            ++hashed_;
            cv_.notify_all();
        }
    }

    const bool hashing_;
    std::unique_ptr<char[]> slots_[slotCount];
    std::size_t sizes_[slotCount] = {};
    std::size_t submitted_ = 0, hashed_ = 0;
    bool stop_ = false;
    Sha256 hash_;
    std::mutex m_;
    std::condition_variable cv_;
    std::thread worker_;
};

QString folderOf(const QString& path) { return path.left(path.lastIndexOf(u'/') + 1); }

// ".quillmoor-copy-" + the writing process's unique tag: the tag tells a copy still being
// written from the leftover of a process that was cut off.
constexpr char copyPrefix[] = ".quillmoor-copy-";

QString temporaryIn(const QString& folder) {
    return folder + QLatin1String(copyPrefix) + QString::fromLatin1(Leftovers::uniqueTag());
}

bool isLeftover(const QByteArray& name) {
    return name.startsWith(copyPrefix) && Leftovers::uniqueTagEnded(name.mid(qsizetype(sizeof copyPrefix) - 1));
}

CopyOutcome failure(int error) { return {CopyOutcome::Result::failed, error, false, false}; }

// Writes the source into the open hidden file; 0 or an errno value.
int pour(FileSystem& fs, int in, int out, HashingRing& ring) {
    for (;;) {
        char* buffer = ring.next();
        std::size_t got = 0;
        if (const int err = fs.read(in, buffer, chunkSize, got)) return err;
        if (got == 0) return 0;
        ring.filled(got);
        if (const int err = fs.write(out, buffer, got)) return err;
    }
}
}  // namespace

WrittenCopy writeCopy(const QString& source, const QString& target, bool verify, FileSystem& fs) {
    WrittenCopy copy;
    copy.target = target;
    copy.verify = verify;
    int in = -1;
    if (const int err = fs.openRead(source, in)) {
        copy.failure = failure(err);
        return copy;
    }
    struct stat st {};
    int err = fs.status(in, st);
    if (!err && !S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (err) {
        fs.close(in);
        copy.failure = failure(err);
        return copy;
    }

    err = EEXIST;
    for (int attempt = 0; attempt < 8 && err == EEXIST; ++attempt) {
        copy.temporary = temporaryIn(folderOf(target));
        err = fs.createNew(copy.temporary, copy.fd);
    }
    if (err) {
        fs.close(in);
        copy.failure = failure(err);
        return copy;
    }

    HashingRing ring(verify, st.st_size > off_t(chunkSize));
    err = pour(fs, in, copy.fd, ring);
    fs.close(in);
    if (!err) err = fs.keepAttributes(copy.fd, st);
    copy.streamed = ring.finish();
    if (err) {
        fs.close(copy.fd);
        fs.remove(copy.temporary);  // nothing more can be done when this fails; the name is hidden
        copy.failure = failure(err);
    }
    return copy;
}

CopyOutcome finishCopy(WrittenCopy& copy, FileSystem& fs) {
    if (copy.failure) return *copy.failure;
    int err = fs.sync(copy.fd);
    if (const int closed = fs.close(copy.fd); !err) err = closed;
    auto discard = [&](CopyOutcome outcome) {
        fs.remove(copy.temporary);
        return outcome;
    };
    if (err) return discard(failure(err));

    CopyOutcome done{CopyOutcome::Result::copied, 0, false, false};
    if (copy.verify) {
        Sha256::Digest onDrive{};
        if (!copy.streamed || fs.hashFromDrive(copy.temporary, onDrive) != 0 || onDrive != *copy.streamed)
            return discard({CopyOutcome::Result::mismatch, 0, false, false});
        done.verified = true;
    }
    err = fs.rename(copy.temporary, copy.target);
    if (err == EEXIST) return discard({CopyOutcome::Result::targetTaken, 0, false, false});
    if (err) return discard(failure(err));
    done.synced = fs.syncFolder(folderOf(copy.target)) == 0;
    return done;
}

void clearCopyLeftovers(const QString& folder) { Leftovers::remove(folder, isLeftover); }
