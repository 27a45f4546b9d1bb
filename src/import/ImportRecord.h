#pragma once
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// One line of the hidden import record ".quillmoor-imports.jsonl" of a destination
// folder: a copy an import placed there.
struct ImportRecordLine {
    QString k;  // SourceFile::key of the card file
    QString n;  // card file name
    std::int64_t s = 0;
    double m = 0;  // card file modification time
    QString h;     // SHA-256 of the bytes copied
    QString f;     // name the copy got
    double t = 0;  // when the line was made
    std::optional<QString> c;  // source name
    std::optional<QString> v;  // card volume UUID; absent for a folder source

    bool operator==(const ImportRecordLine&) const = default;
};

inline constexpr const char* importRecordName = ".quillmoor-imports.jsonl";

// Append-only: never rewritten, shortened or deleted.
namespace ImportRecord {
// Appends the lines (sorted keys, compact) and syncs the file; a last line cut short by
// an earlier failure is ended first. Throws ImportFailure.
void append(const std::vector<ImportRecordLine>& lines, const QString& recordPath);
// The lines that decode, in file order; a damaged line costs only itself. Never fails.
std::vector<ImportRecordLine> read(const QString& recordPath);
}  // namespace ImportRecord
