#pragma once
#include "import/ImportModel.h"
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class ImportWindowController;
class QWidget;

// The program's one import window and the cards that reach it. The window is opened,
// brought to the front, or given a new source while it is idle; one that imports is never
// replaced and keeps its source. Once card watching has started, every mount and unmount
// empties the card cache (Cards), and a card put in becomes the source of the idle window
// showing, or opens the window when the setting "importOnCardInsert" is on. Main thread only.
class ImportWindows : public QObject {
    Q_OBJECT
public:
    // What every window kept here is given by the application.
    struct Links {
        std::function<void(const QString& folder)> openFolder;  // the imported folder, in a browser
        std::function<void(const QString& card)> releaseCard;   // browsers leave the card
        std::function<void(QWidget* window)> offerCommands;     // the application's keys
    };
    explicit ImportWindows(Links links);
    ~ImportWindows() override;

    ImportWindowController* window() const { return window_.get(); }
    bool importing() const;
    // Opens the window, brings it to the front, or gives it `source` while it is idle.
    void show(std::optional<ImportSource> source);
    // "Import from Card…": the window with the first card mounted, or with none.
    void showFirstCard();
    // The camera card whose volume holds `folder` (its mount point or a folder on it), if any.
    static std::optional<ImportSource> cardHolding(const QString& folder);
    // Keeps `window` (made elsewhere, such as a preview's) in place of the one kept, which
    // goes once it has delivered the event in hand.
    void adopt(std::unique_ptr<ImportWindowController> window);

    // Follows the volumes mounted and unmounted from now on (MountWatcher::shared).
    void watchCards();
    // Card watching reports each mount and unmount here, with the volume's mount point.
    void volumeMounted(const QString& root);
    void volumeUnmounted(const std::optional<QString>& root);

private:
    bool visible() const;

    Links links_;
    std::unique_ptr<ImportWindowController> window_;
    bool watching_ = false;
};
