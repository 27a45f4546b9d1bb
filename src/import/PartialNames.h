#pragma once
#include <QByteArray>
#include <QString>

// The hidden names an import writes its copies under until they are read back and named:
// "." + planned name + "." + the writer's unique tag (Leftovers::uniqueTag) + ".quillmoor-partial".
// No two copies in progress share a name, whichever process or computer writes them into a
// folder, and the tag tells the copy of a running import from the leftover of one cut off.
inline constexpr const char* partialSuffix = ".quillmoor-partial";

// The planned name is shortened where the whole would not fit the file system's limit on a name.
QString temporaryName(const QString& planned);
QString temporaryName(const QString& planned, const QByteArray& tag);

// Whether `name` is a temporary copy whose writer has ended: a name without a tag, or with
// the tag of another computer, may be a copy still being written and is not.
bool isLeftoverPartial(const QByteArray& name);
