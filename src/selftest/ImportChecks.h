#pragma once
#include "import/ImportEngine.h"
#include <QByteArray>
#include <QStringList>
#include <functional>
#include <sys/stat.h>

// The import group of the self-test: a generated card imported in every way that can go
// wrong, and the functions that judge the import from the outside.
namespace ImportChecks {
void run(const QString& folder);

// Deterministic file contents for a count and a seed.
QByteArray bytes(std::int64_t count, quint32 seed);
// The state of the card below root, sorted: "name|size|mtime|sha256|atime" of every regular
// file, "name/|mtime|atime" of every folder and "/|mtime|atime" of the root itself. An
// access time is "?" where it could not be read without changing it. With skipSystem the
// card's system folders, ".DS_Store" and "._" files are left out.
QStringList snapshot(const QString& root, bool skipSystem);
// Every copy hashes like its card file and like the hash the engine recorded.
bool copiesMatch(const ImportPlan& plan, const ImportEngine::Result& result);
// Every copy carries its card file's modification time (within 1.5 s).
bool datesKept(const ImportPlan& plan, const ImportEngine::Result& result);
// Visible entries of one folder that are not text files.
int photoCount(const QString& folder);
// Inverts the byte at offset 100 in place; does nothing to shorter files.
void flipByte(const QString& file);
// No target folder holds a temporary copy.
bool noLeftovers(const ImportPlan& plan);
// Calls `visit` with every entry of the open folder `fd` (closed afterwards) but "." and
// "..", with its status, links not followed.
void eachEntry(int fd, const std::function<void(const QByteArray& name, const struct stat&)>& visit);
// SHA-256 through a fresh 1 MiB buffer; none when the file can't be read.
std::optional<QString> hashOf(const QString& file);
}  // namespace ImportChecks
