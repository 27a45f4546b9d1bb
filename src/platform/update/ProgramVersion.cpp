/*
 * Turns three build macros into QString values; each must expand to a string literal, as
 * QStringLiteral needs one, and a missing macro stops compilation.
 */
#include "platform/update/ProgramVersion.h"

#if !defined(QUILLMOOR_VERSION) || !defined(QUILLMOOR_BUILD) || !defined(QUILLMOOR_UPDATE_PUBLIC_KEY)
#error "The build sets QUILLMOOR_VERSION, QUILLMOOR_BUILD and QUILLMOOR_UPDATE_PUBLIC_KEY for this file"
#endif

namespace ProgramVersion {
QString display() { return QStringLiteral(QUILLMOOR_VERSION); }
QString build() { return QStringLiteral(QUILLMOOR_BUILD); }
QString builtInUpdateKey() { return QStringLiteral(QUILLMOOR_UPDATE_PUBLIC_KEY); }
}  // namespace ProgramVersion
