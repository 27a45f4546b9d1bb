/*
 * Gives typed access to JSON values in a settings store, reading a missing or wrongly typed value
 * as a default instead of failing. Most getters query and check the store on every call, so they
 * hold no state. Tag colours are the exception: the constructor loads them into colours_, and
 * later reads use that copy under lock_ without consulting the store. Setters that announce a
 * change write to the store first, so a listener reading back sees the new value.
 */
#include "library/Prefs.h"
#include "platform/SettingsStore.h"
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>

Prefs& Prefs::shared() {
    // Allocated once and never deleted, so it stays usable while other static objects are being
    // destroyed at exit.
    static Prefs* prefs = new Prefs(SettingsStore::app());
    return *prefs;
}

Prefs::Prefs(SettingsStore& store) : store_(store) {
    // Saved names are matched to the palette without regard to case; anything not
    // entirely text-to-text is ignored whole.
    QJsonObject saved;
    const QJsonValue v = store_.value("tagColours");
    if (v.isObject()) {
        saved = v.toObject();
        for (auto it = saved.begin(); it != saved.end(); ++it) {
            if (!it.value().isString()) {
                // One entry that is not text discards them all. The loop must stop here, since the
                // assignment replaces the object being iterated.
                saved = QJsonObject();
                break;
            }
        }
    }
    const auto& palette = Palette::all();
    // Tags 1 to 9 each end up with a colour, whatever was saved. With {"3": "teal"} tag 3 becomes
    // Teal and the others keep their defaults; an unknown name also leaves the default.
    for (int n = 1; n <= 9; ++n) {
        NamedColour chosen = palette[n - 1];
        const QJsonValue name = saved.value(QString::number(n));
        if (name.isString()) {
            auto match = std::find_if(palette.begin(), palette.end(), [&](const NamedColour& c) {
                return c.name.compare(name.toString(), Qt::CaseInsensitive) == 0;
            });
            // Copying the palette entry also restores the palette's own spelling of the name.
            if (match != palette.end()) chosen = *match;
        }
        colours_[n] = chosen;
    }
}

// Returns a copy, so the caller holds nothing that a later setColour could change under it.
std::optional<NamedColour> Prefs::colour(int tag) const {
    std::lock_guard lock(lock_);
    auto it = colours_.find(tag);
    if (it == colours_.end()) return std::nullopt;
    return it->second;
}

std::optional<QColor> Prefs::tagColour(int tag) const {
    const auto named = tag >= 1 ? colour(tag) : std::nullopt;
    return named ? std::optional<QColor>(named->color()) : std::nullopt;
}

QString Prefs::tagName(int tag) const {
    const auto named = tag >= 1 ? colour(tag) : std::nullopt;
    return named ? named->name : QString();
}

void Prefs::setColour(const NamedColour& colour, int tag) {
    QJsonObject table;
    {
        // The lock covers only the update and the snapshot for saving. It must be released before
        // the signal: a directly connected slot that calls colour() would otherwise block on this
        // non-recursive mutex.
        std::lock_guard lock(lock_);
        colours_[tag] = colour;
        // The whole table is written, defaults included, so after one change every tag's colour is
        // stored by name.
        for (const auto& [n, c] : colours_) table.insert(QString::number(n), c.name);
    }
    store_.setValue("tagColours", table);
    Q_EMIT changed();
}

std::map<QString, int> Prefs::labelMap() const {
    std::lock_guard lock(lock_);
    std::map<QString, int> map;
    // Counting down lets a lower tag overwrite a higher one: if tags 2 and 5 are both Red, "red"
    // ends up as 2.
    for (int n = 9; n >= 1; --n) {
        auto it = colours_.find(n);
        if (it != colours_.end()) map[it->second.name.toLower()] = n;
    }
    return map;
}

bool Prefs::boolean(const char* key) const {
    const QJsonValue v = store_.value(key);
    // Only a real JSON Boolean counts; a stored 0 or "false" reads as true.
    return v.isBool() ? v.toBool() : true;
}

void Prefs::setBoolean(const char* key, bool v) { store_.setValue(key, v); }

bool Prefs::showTimings() const {
    const QJsonValue v = store_.value("showTimings");
    return v.isBool() && v.toBool();
}

std::optional<QString> Prefs::location(const char* key) const {
    const QJsonValue v = store_.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

void Prefs::setLocation(const char* key, const std::optional<QString>& p) {
    if (p) store_.setValue(key, *p);
    else store_.remove(key);
}

std::optional<QString> Prefs::chosenFolder(const QString& purpose) const {
    // Indexing a value that is not an object gives an undefined value, so a malformed setting ends
    // as none.
    const QJsonValue v = store_.value(QStringLiteral("chosenFolders"))[purpose];
    if (!v.isString() || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

void Prefs::setChosenFolder(const QString& purpose, const QString& folder) {
    // The whole object is read, changed and written back to keep the folders of other purposes. A
    // value that is not an object reads as an empty one and is replaced.
    QJsonObject folders = store_.value(QStringLiteral("chosenFolders")).toObject();
    folders.insert(purpose, folder);
    store_.setValue(QStringLiteral("chosenFolders"), folders);
}

std::optional<QString> Prefs::editorApp() const {
    auto p = location("editorApp");
    // The stored path is kept, so the choice returns if the application reappears there.
    if (p && !QFileInfo::exists(*p)) return std::nullopt;
    return p;
}

void Prefs::setEditorApp(const std::optional<QString>& p) {
    setLocation("editorApp", p);
    Q_EMIT changed();
}

QStringList Prefs::favourites() const {
    const QJsonValue v = store_.value("favourites");
    // A stored empty list is returned as it is, so a user who removed every favourite does not get
    // the defaults back. A single entry that is not text brings the defaults in place of the whole
    // list.
    if (v.isArray()) {
        QStringList out;
        bool allText = true;
        for (const QJsonValue& e : v.toArray()) {
            if (!e.isString()) {
                allText = false;
                break;
            }
            out << e.toString();
        }
        if (allText) return out;
    }
    QStringList defaults;
    for (auto loc : {QStandardPaths::DesktopLocation, QStandardPaths::DownloadLocation,
                     QStandardPaths::PicturesLocation}) {
        const QString p = QStandardPaths::writableLocation(loc);
        // A desktop without one of these folders shows none in its place.
        if (!p.isEmpty() && QFileInfo(p).isDir()) defaults << p;
    }
    return defaults;
}

void Prefs::setFavourites(const QStringList& paths) {
    store_.setValue("favourites", QJsonArray::fromStringList(paths));
    Q_EMIT favouritesChanged();
}

SortKey Prefs::sortKey() const {
    const QJsonValue v = store_.value("sortKey");
    return SortKeys::fromString(v.toString()).value_or(SortKey::capture);
}

void Prefs::setSortKey(SortKey key) { store_.setValue("sortKey", SortKeys::toString(key)); }

double Prefs::thumbSize() const {
    // A value that is not a number reads as 0 and so gives 170. Others are clamped on reading as
    // well as on writing: a stored 40 reads 90 and 900 reads 320.
    const double v = store_.value("thumbSize").toDouble(0);
    if (v == 0) return 170;
    return std::clamp(v, 90.0, 320.0);
}

void Prefs::setThumbSize(double size) { store_.setValue("thumbSize", std::clamp(size, 90.0, 320.0)); }

QString Prefs::text(const char* key, const QString& fallback) const {
    const QJsonValue v = store_.value(key);
    // An empty stored text is returned as it is; the fallback stands in only for an absent value
    // or one of another type.
    return v.isString() ? v.toString() : fallback;
}

QString Prefs::renameTemplate() const { return text("renameTemplate", "{filenamebase}"); }
void Prefs::setRenameTemplate(const QString& t) { store_.setValue("renameTemplate", t); }
QString Prefs::renameSequence() const { return text("renameSequence", "0001"); }
void Prefs::setRenameSequence(const QString& s) { store_.setValue("renameSequence", s); }

QMap<QString, QString> Prefs::importFolders() const {
    QMap<QString, QString> out;
    const QJsonValue v = store_.value("importFolders");
    if (!v.isObject()) return out;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // One bad entry empties the whole result, including the entries already gathered.
        if (!it.value().isString()) return {};
        out.insert(it.key(), it.value().toString());
    }
    return out;
}

void Prefs::setImportFolders(const QMap<QString, QString>& folders) {
    // Built from nothing, so folders missing from the argument are removed from the setting.
    QJsonObject o;
    for (auto it = folders.begin(); it != folders.end(); ++it) o.insert(it.key(), it.value());
    store_.setValue("importFolders", o);
}
