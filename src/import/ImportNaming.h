#pragma once
#include "import/ImportModel.h"
#include <QDateTime>
#include <QMap>
#include <optional>

// How the folder of a new import is named: the name used for the same source within the
// last two days, else the date of its newest file; and the camera that made the photos.
// Any thread: the scan runs the last two on the import window's work queue.
namespace ImportNaming {
// The key of a source among the remembered names: its volume's UUID, else its name.
QString rememberKey(const ImportSource& source);
// The name stored for the source in `folders` ("<seconds>|<name>") when it was stored
// less than 48 hours before `now` (or in the future); none when absent, malformed or old.
std::optional<QString> rememberedFolder(const ImportSource& source, const QMap<QString, QString>& folders,
                                        double now);
// The same over the "importFolders" setting and the clock.
std::optional<QString> rememberedFolder(const ImportSource& source);
// Stores `name` as the source's remembered name at `now` in the "importFolders" setting,
// keeping the other entries.
void remember(const ImportSource& source, const QString& name, double now);

// "yyyy-MM-dd" of the newest modification time after 1 January 1970 in the given time
// zone, else of `now`.
QString defaultFolderName(const std::vector<SourceFile>& files, const QDateTime& now = QDateTime::currentDateTime());
// The camera model of the first still photo (RAW or image) among the files, read from
// that one file only; none when it names no camera or there is no still photo.
std::optional<QString> cameraModel(const std::vector<SourceFile>& files);
}  // namespace ImportNaming
