#pragma once
#include "fileops/FileSystem.h"
#include <QString>
#include <optional>

// How copying one file ended.
struct CopyOutcome {
    enum class Result { copied, targetTaken, failed, mismatch };
    Result result = Result::failed;
    int error = 0;          // the errno behind `failed`
    bool verified = false;  // the copy was read back from the drive and matched
    bool synced = false;    // the new name is on the drive too (the folder was synced)
};

// A copy whose bytes are written under a hidden name in the target folder, still open,
// not yet on the drive for certain, not yet verified and not yet named.
struct WrittenCopy {
    QString temporary, target;
    int fd = -1;
    bool verify = false;
    std::optional<Sha256::Digest> streamed;  // SHA-256 of the bytes read from the source, where computed
    std::optional<CopyOutcome> failure;  // set when writing failed; nothing is left behind then
};

// Copies `source` to `target`, a name that must stay free until the copy is complete:
// the bytes go to a hidden file in the target folder, keep the source's permissions and
// modification time, reach the drive, and with `verify` are read back from the drive and
// compared with the SHA-256 taken while reading the source (one read feeds both the
// write and the hash, on two threads). Only then does the copy take its name, by a rename
// that never replaces. On any failure the hidden file is removed.
//
// In two steps, so that one file can be synced and read back while the next is written:
// writeCopy reads and writes; finishCopy syncs, verifies and names, on any thread.
WrittenCopy writeCopy(const QString& source, const QString& target, bool verify, FileSystem& fs);
CopyOutcome finishCopy(WrittenCopy& copy, FileSystem& fs);

// Removes the hidden files that copies into `folder` left when their process was cut off
// (killed outright, a power cut): only those of this user whose writer no longer runs on
// this machine, never one a running copy, of this process or another, is still writing.
void clearCopyLeftovers(const QString& folder);
