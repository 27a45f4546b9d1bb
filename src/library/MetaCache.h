#pragma once
#include <QString>
#include <map>
#include <optional>

// The per-folder metadata cache: one JSON file per folder in the "meta" cache folder,
// named by fnv1a of the folder's path. Entries are keyed by file name and hit only when
// the stored modification time equals the file's exactly.
namespace MetaCache {

struct Entry {
    double m = 0;                 // the file's modification time when the entry was made
    std::optional<double> c;      // capture time
    int w = 0;
    int h = 0;
    int o = 1;
    bool operator==(const Entry&) const = default;
};

using Files = std::map<QString, Entry>;

// The cache file of a folder.
QString path(const QString& folder);
// The folder's entries; empty when the file is missing or fails to decode in any way.
Files load(const QString& folder);
// Writes the folder's cache file whole and atomically. Errors are ignored.
void save(const QString& folder, const Files& files);

}  // namespace MetaCache
