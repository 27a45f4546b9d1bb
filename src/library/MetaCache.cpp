/*
 * Stores a folder's metadata as one JSON object that maps file names to small records of numbers.
 * Loading is all or nothing: one malformed record discards the rest, and the caller sees an empty
 * cache. Saving replaces the whole file, so a name missing from the given map is gone afterwards.
 * Modification times are only stored here; comparing them is left to the caller.
 */
#include "library/MetaCache.h"
#include "library/Storage.h"
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cmath>

namespace MetaCache {
namespace {

// JSON numbers arrive as doubles, so whole values in int range must be told apart before toInt():
// 4000 passes, 4000.5 and 3e9 do not.
bool isInteger(const QJsonValue& v) {
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 2147483648.0;
}

}  // namespace

QString path(const QString& folder) {
    // Cleaning the path first makes "/a/b/" and "/a//b" share one cache file.
    return appCacheDirectory(QStringLiteral("meta")) + u'/' + fnv1a(QDir::cleanPath(folder)) +
           QStringLiteral(".json");
}

Files load(const QString& folder) {
    QFile file(path(folder));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Text that does not parse gives an empty document, which the isObject() test below turns into
    // an empty result.
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    const QJsonValue filesValue = doc.object().value(QStringLiteral("files"));
    if (!filesValue.isObject()) return {};
    const QJsonObject files = filesValue.toObject();
    Files out;
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!it.value().isObject()) return {};
        const QJsonObject e = it.value().toObject();
        const QJsonValue m = e.value(QStringLiteral("m"));
        const QJsonValue c = e.value(QStringLiteral("c"));
        const QJsonValue w = e.value(QStringLiteral("w"));
        const QJsonValue h = e.value(QStringLiteral("h"));
        const QJsonValue o = e.value(QStringLiteral("o"));
        if (!m.isDouble() || !isInteger(w) || !isInteger(h) || !isInteger(o)) return {};
        // A missing "c" means no capture time is known; one that is present but not a number
        // counts as damage.
        if (!c.isUndefined() && !c.isDouble()) return {};
        Entry entry{m.toDouble(), std::nullopt, w.toInt(), h.toInt(), o.toInt()};
        if (c.isDouble()) entry.c = c.toDouble();
        out.emplace(it.key(), entry);
    }
    return out;
}

void save(const QString& folder, const Files& files) {
    QJsonObject object;
    for (const auto& [name, e] : files) {
        // A time that is not a finite number cannot be written as JSON: give up whole.
        if (!std::isfinite(e.m) || (e.c && !std::isfinite(*e.c))) return;
        QJsonObject entry{{"m", e.m}, {"w", e.w}, {"h", e.h}, {"o", e.o}};
        if (e.c) entry.insert(QStringLiteral("c"), *e.c);
        object.insert(name, entry);
    }
    const QByteArray data =
        QJsonDocument(QJsonObject{{"files", object}}).toJson(QJsonDocument::Compact);
    // Writes go to a temporary file that commit() renames into place, so a failed write leaves the
    // earlier cache as it was.
    QSaveFile file(path(folder));
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(data);
    file.commit();
}

}  // namespace MetaCache
