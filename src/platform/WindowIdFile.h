#pragma once
#include <QString>

// Window-number files for the scripts that drive the program. Each run's files are its
// own: in the user's runtime folder, named with the process number, so two runs side by
// side never overwrite each other's, and the script that started a run (it knows the
// number) reads that run's file. Written as a new file in the same folder and then renamed
// over the name, so that a link planted at that name is replaced, never followed.
namespace WindowIdFile {
// The windows that have such a file: the names before "-<process number>".
constexpr const char* browser = "quillmoor-window-id";
constexpr const char* rename = "quillmoor-rename-window-id";
constexpr const char* settings = "quillmoor-settings-window-id";
constexpr const char* feedback = "quillmoor-feedback-window-id";
constexpr const char* importWindow = "quillmoor-import-window-id";

// The file `name` of the run with process number `pid`.
QString path(const char* name, qint64 pid);
// Writes this run's file `name` and removes it when the program quits. False when it
// could not be written.
bool writeOwn(const char* name, unsigned long long windowNumber);
// The decimal number without a line end. False when it could not be written.
bool write(const QString& path, unsigned long long windowNumber);
}  // namespace WindowIdFile
