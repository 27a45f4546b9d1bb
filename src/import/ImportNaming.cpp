/*
 * Suggests a folder name for an import, remembers the one used for a source, and finds the camera
 * model. A remembered name is kept in the preferences as whole seconds, a bar and the name;
 * remember writes that form and rememberedFolder takes it apart, so the two must change together.
 */
#include "import/ImportNaming.h"
#include "library/MediaKind.h"
#include "library/MetadataLoader.h"
#include "library/PhotoItem.h"
#include "library/Prefs.h"
#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>
#include <cmath>

namespace ImportNaming {
namespace {
constexpr double kRememberedFor = 172800;  // 48 hours, in seconds
double nowSeconds() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }
}  // namespace

// Sources without a volume ID share one entry when their names are equal.
QString rememberKey(const ImportSource& source) { return source.volumeID.value_or(source.name); }

std::optional<QString> rememberedFolder(const ImportSource& source, const QMap<QString, QString>& folders,
                                        double now) {
    const auto it = folders.constFind(rememberKey(source));
    if (it == folders.constEnd()) return std::nullopt;
    // Splitting at the first bar lets the name hold bars itself: "1000|A|B" gives "A|B".
    const qsizetype bar = it->indexOf(u'|');
    if (bar < 0) return std::nullopt;
    bool ok = false;
    const double stored = it->left(bar).toDouble(&ok);  // C locale: digits and a full stop
    // Exactly 48 hours is already too old: stored at 1000, an entry still counts at 173799 but not
    // at 173800. A stored time later than now gives a negative age and is accepted.
    if (!ok || !std::isfinite(stored) || now - stored >= kRememberedFor) return std::nullopt;
    return it->mid(bar + 1);
}

std::optional<QString> rememberedFolder(const ImportSource& source) {
    return rememberedFolder(source, Prefs::shared().importFolders(), nowSeconds());
}

void remember(const ImportSource& source, const QString& name, double now) {
    QMap<QString, QString> folders = Prefs::shared().importFolders();
    folders.insert(rememberKey(source), QString::number(qint64(std::trunc(now))) + u'|' + name);
    // The whole map is written back, so the entries of other sources are kept.
    Prefs::shared().setImportFolders(folders);
}

QString defaultFolderName(const std::vector<SourceFile>& files, const QDateTime& now) {
    std::optional<double> newest;
    // Times of zero or below are skipped, which keeps distantPast from dating the folder.
    for (const SourceFile& f : files)
        if (f.modified > 0 && (!newest || f.modified > *newest)) newest = f.modified;
    // The day is taken in the time zone of now, so a photo shot near midnight can fall on another
    // date elsewhere.
    const QDateTime when = newest ? QDateTime::fromMSecsSinceEpoch(qint64(std::floor(*newest * 1000.0)), now.timeZone())
                                  : now;
    // A fixed locale keeps the digits the same whatever the user's language.
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(when, QStringLiteral("yyyy-MM-dd"));
}

std::optional<QString> cameraModel(const std::vector<SourceFile>& files) {
    for (const SourceFile& f : files) {
        const auto kind = Formats::kind(QFileInfo(f.path).suffix());
        // Unknown suffixes and videos are passed over without ending the search.
        if (!kind || *kind == MediaKind::video) continue;
        const PhotoItem photo(f.path, *kind, f.size, f.modified);
        for (const auto& [label, value] : MetadataLoader::details(photo))
            if (label == QLatin1String("Camera")) return value;
        return std::nullopt;  // only the first still photo is asked
    }
    return std::nullopt;
}
}  // namespace ImportNaming
