/*
 * Serves settings from a JSON object in memory and touches the disk only to load it and to save it
 * after a change. Each store's mutex guards its values and its existence flag, while a second
 * mutex guards the registry of shared stores. The save runs before a change releases the store's
 * mutex, so files are written in the order of the changes.
 */
#include "platform/SettingsStore.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <map>
#include <memory>

SettingsStore& SettingsStore::domain(const QString& name) {
    static std::mutex registryMutex;
    static std::map<QString, std::unique_ptr<SettingsStore>> registry;
    std::lock_guard lock(registryMutex);
    // No entry is ever removed, so the reference returned stays valid while the registry lives.
    auto& slot = registry[name];
    if (!slot) slot = std::make_unique<SettingsStore>(filePath(name));
    return *slot;
}

QString SettingsStore::filePath(const QString& domain) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + "/.config";
    return dir + "/" + domain + ".json";
}

SettingsStore::SettingsStore(QString filePath) : path_(std::move(filePath)) { reload(); }

void SettingsStore::reload() {
    std::lock_guard lock(mutex_);
    values_ = QJsonObject();
    QFile f(path_);
    existed_ = f.exists();
    // A file that can't be read, or that holds no JSON object, leaves the store empty.
    if (!f.open(QIODevice::ReadOnly)) return;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (doc.isObject()) values_ = doc.object();
}

QJsonValue SettingsStore::value(const QString& key) const {
    std::lock_guard lock(mutex_);
    return values_.value(key);
}

bool SettingsStore::contains(const QString& key) const {
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

void SettingsStore::setValue(const QString& key, const QJsonValue& value) {
    std::lock_guard lock(mutex_);
    values_.insert(key, value);
    saveLocked();
}

void SettingsStore::remove(const QString& key) {
    std::lock_guard lock(mutex_);
    // An absent key costs no rewrite of the file.
    if (!values_.contains(key)) return;
    values_.remove(key);
    saveLocked();
}

// Only reload sets this flag: a store whose file was missing still answers false after its first
// save.
bool SettingsStore::existsOnDisk() const {
    std::lock_guard lock(mutex_);
    return existed_;
}

QJsonObject SettingsStore::all() const {
    std::lock_guard lock(mutex_);
    return values_;
}

// The caller must hold mutex_; it isn't recursive, so it can't be taken again here.
void SettingsStore::saveLocked() const {
    // A failed write leaves the previous file in place; settings are housekeeping.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(QJsonDocument(values_).toJson(QJsonDocument::Indented));
    f.commit();
}
