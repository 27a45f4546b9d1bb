#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <mutex>

// The user defaults of one domain: a JSON object in $XDG_CONFIG_HOME/<domain>.json,
// written whole and atomically on every change. Values keep their JSON types.
// Safe to use from any thread.
class SettingsStore {
public:
    static constexpr const char* appDomain = "app.quillmoor.Quillmoor";
    static constexpr const char* earlierDomain = "app.quillmoor.Wisp";

    // The process-wide store of a domain, loaded from disk on first use.
    static SettingsStore& domain(const QString& name);
    static SettingsStore& app() { return domain(appDomain); }
    static QString filePath(const QString& domain);

    explicit SettingsStore(QString filePath);

    // Undefined when the key is absent.
    QJsonValue value(const QString& key) const;
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QJsonValue& value);
    void remove(const QString& key);
    // Whether the domain's file existed when it was last read.
    bool existsOnDisk() const;
    QJsonObject all() const;
    // Reads the file again, dropping what is in memory.
    void reload();

private:
    void saveLocked() const;
    QString path_;
    mutable std::mutex mutex_;
    QJsonObject values_;
    bool existed_ = false;
};
