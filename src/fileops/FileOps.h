#pragma once
#include "fileops/FileSystem.h"
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// A selected photo and the files that travel with it: the photo first, then the other
// camera files of its base name and its tag file.
struct PhotoFileGroup {
    QString primary;    // the selected photo, as passed in
    QStringList files;  // never empty
};

// What one copy or move did.
struct TransferResult {
    int done = 0;                                      // files copied or moved
    QStringList skipped;                               // names already at the destination
    std::vector<std::pair<QString, QString>> failed;   // name and reason, in order
    QSet<QString> moved;                               // primaries moved (paths as passed in)
    // Files whose copy was read back from the drive and matched the source's SHA-256.
    // A rename within one file system copies nothing and is not counted.
    int verified = 0;
};

struct BinResult {
    QHash<QString, QString> binned;                   // old path -> path in the Bin
    std::vector<std::pair<QString, QString>> failed;  // name and reason, in plan order
};

// Copy, move and Move to Bin of photos with their partners and tag files. Stateless; every
// operation runs on the caller's thread.
namespace FileOps {

// One group per path, in order; a photo already carried by an earlier group adds none.
std::vector<PhotoFileGroup> plan(const QStringList& paths);

// True when both paths exist on one file system.
bool sameVolume(const QString& a, const QString& b);

// Lower-case hex SHA-256 of the file's content; none when it cannot be read.
std::optional<QString> sha256(const QString& path);

using Progress = std::function<void(int index, int total, const QString& name)>;

// Copies or moves the photos with their groups into `destination`, never replacing a
// file there. A copy is written under a hidden name, read back from the drive and
// compared when `verify` or `move` is set, and only then named. A move within one file
// system is a rename; across file systems a verified copy, then removal of the source.
// A move takes a group's tag files last, and only when every photo of the group moved:
// otherwise the tag file stays with the photos left behind and is listed as failed.
// Calls `progress` before each file and `isCancelled` before each group and file.
TransferResult transfer(const QStringList& paths, const QString& destination, bool move,
                        bool verify, const Progress& progress,
                        const std::function<bool()>& isCancelled,
                        FileSystem& fs = FileSystem::real());

// The files Move to Bin takes: the selection without repeats, then each tag file whose
// every media file of the same base name is selected.
QStringList binPlan(const QStringList& paths);

// Moves the files of binPlan to the Bin of their drive (BinFolder), each with its record of
// where it came from written first: a file whose record cannot be written whole, as on a
// full drive, or whose Bin is not a usable folder, stays where it was and is listed as
// failed with the reason. A file never goes anywhere but into a Bin.
BinResult moveToBin(const QStringList& paths);

}  // namespace FileOps
