#pragma once
#include "fileops/FileSystem.h"
#include <QString>

// How copying one file ended.
struct CopyOutcome {
    enum class Result { copied, targetTaken, failed, mismatch };
    Result result = Result::failed;
    int error = 0;          // the errno behind `failed`
    bool verified = false;  // the copy was read back from the drive and matched
    bool synced = false;    // the new name is on the drive too (the folder was synced)
};

// Copies `source` to `target`, a name that must stay free until the copy is complete:
// the bytes go to a hidden file in the target folder, keep the source's permissions and
// modification time, reach the drive, and with `verify` are read back from the drive and
// compared with the SHA-256 taken while reading the source (one read feeds both the
// write and the hash, on two threads). Only then does the copy take its name, by a rename
// that never replaces. On any failure the hidden file is removed.
CopyOutcome copyFile(const QString& source, const QString& target, bool verify, FileSystem& fs);
