#pragma once
#include "library/Palette.h"
#include "library/Sorter.h"
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <mutex>
#include <optional>

class SettingsStore;

// The process-wide settings over the user defaults. Everything but the tag-colour table
// is read from the store at the moment of the call; the table is kept in memory under a
// lock because the metadata loader reads it off the main thread.
class Prefs : public QObject {
    Q_OBJECT
public:
    static Prefs& shared();
    explicit Prefs(SettingsStore& store);

    // Tag colours.
    std::optional<NamedColour> colour(int tag) const;
    void setColour(const NamedColour& colour, int tag);
    // What a tag shows as: its colour, none for 0 and for a number without one, and the
    // colour's name, empty then.
    std::optional<QColor> tagColour(int tag) const;
    QString tagName(int tag) const;
    // Lower-cased colour name to tag number; the lower number wins a shared colour.
    std::map<QString, int> labelMap() const;

    // Booleans: true when absent or not a Boolean.
    bool sortAscending() const { return boolean("sortAscending"); }
    void setSortAscending(bool v) { setBoolean("sortAscending", v); }
    bool showFilmstrip() const { return boolean("showFilmstrip"); }
    void setShowFilmstrip(bool v) { setBoolean("showFilmstrip", v); }
    bool showInfo() const { return boolean("showInfo"); }
    void setShowInfo(bool v) { setBoolean("showInfo", v); }
    bool verifyCopies() const { return boolean("verifyCopies"); }
    void setVerifyCopies(bool v) { setBoolean("verifyCopies", v); }
    bool importOnCardInsert() const { return boolean("importOnCardInsert"); }
    void setImportOnCardInsert(bool v) { setBoolean("importOnCardInsert", v); }
    bool importEject() const { return boolean("importEject"); }
    void setImportEject(bool v) { setBoolean("importEject", v); }
    bool importOpenAfter() const { return boolean("importOpenAfter"); }
    void setImportOpenAfter(bool v) { setBoolean("importOpenAfter", v); }
    // False when absent: read directly, not through the Boolean rule above.
    bool showTimings() const;
    void setShowTimings(bool v) { setBoolean("showTimings", v); }

    // Locations: a stored path, or none; setting none removes the key.
    std::optional<QString> lastFolder() const { return location("lastFolder"); }
    void setLastFolder(const std::optional<QString>& p) { setLocation("lastFolder", p); }
    std::optional<QString> lastDestination() const { return location("lastDestination"); }
    void setLastDestination(const std::optional<QString>& p) { setLocation("lastDestination", p); }
    std::optional<QString> importMain() const { return location("importMain"); }
    void setImportMain(const std::optional<QString>& p) { setLocation("importMain", p); }
    std::optional<QString> importBackup() const { return location("importBackup"); }
    void setImportBackup(const std::optional<QString>& p) { setLocation("importBackup", p); }
    // The folder last chosen in a folder chooser for one purpose ("openFolder",
    // "importSource", …); none when none was chosen or the setting is not a path.
    std::optional<QString> chosenFolder(const QString& purpose) const;
    void setChosenFolder(const QString& purpose, const QString& folder);
    // None also when nothing exists at the stored path. Setting announces `changed`.
    std::optional<QString> editorApp() const;
    void setEditorApp(const std::optional<QString>& p);

    // Desktop, Downloads and Pictures (those that exist) when absent or not a list of
    // texts. Setting
    // announces `favouritesChanged`, so every window's sidebar shows the new list.
    QStringList favourites() const;
    void setFavourites(const QStringList& paths);

    // Keys owned by the browser, the rename sheet and the import window.
    SortKey sortKey() const;  // capture when absent or unknown
    void setSortKey(SortKey key);
    double thumbSize() const;  // absent or 0 reads 170; kept between 90 and 320
    void setThumbSize(double size);
    QString renameTemplate() const;
    void setRenameTemplate(const QString& t);
    QString renameSequence() const;
    void setRenameSequence(const QString& s);
    QMap<QString, QString> importFolders() const;
    void setImportFolders(const QMap<QString, QString>& folders);

    SettingsStore& store() const { return store_; }

Q_SIGNALS:
    // A tag colour or the editing application changed.
    void changed();
    // The favourite folders changed.
    void favouritesChanged();

private:
    bool boolean(const char* key) const;
    void setBoolean(const char* key, bool v);
    std::optional<QString> location(const char* key) const;
    void setLocation(const char* key, const std::optional<QString>& p);
    QString text(const char* key, const QString& fallback) const;

    SettingsStore& store_;
    mutable std::mutex lock_;
    std::map<int, NamedColour> colours_;
};
