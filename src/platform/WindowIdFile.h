#pragma once
#include <QString>

// Window-number files at fixed, guessable paths in /tmp, for scripts that drive the
// program. Written as a new file in the same folder and then renamed over the fixed name,
// so that a link planted at that name is replaced, never followed.
namespace WindowIdFile {
constexpr const char* browser = "/tmp/quillmoor-window-id";
constexpr const char* rename = "/tmp/quillmoor-rename-window-id";
constexpr const char* settings = "/tmp/quillmoor-settings-window-id";
constexpr const char* feedback = "/tmp/quillmoor-feedback-window-id";
constexpr const char* importWindow = "/tmp/quillmoor-import-window-id";
// The decimal number without a line end. False when it could not be written.
bool write(const QString& path, unsigned long long windowNumber);
}  // namespace WindowIdFile
