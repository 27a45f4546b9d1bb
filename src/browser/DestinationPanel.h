#pragma once
#include <QFileDialog>
#include <optional>

class QCheckBox;
class SidebarController;

// The folder panel of Copy to… and Move to…: folders only, new ones can be made, one
// choice; its button reads "Copy Here" or "Move Here", it says what goes where, and it
// carries the "verify every file" box. Its side list holds the browser sidebar's favourites
// and locations, kept up to date the same way. Qt's own dialog is used rather than the
// desktop's, which can carry neither the message nor the box. Main thread only.
class DestinationPanel : public QFileDialog {
    Q_OBJECT
public:
    // `start`: the folder it opens in, when that folder exists; `homeInLocations` as for
    // the browser's sidebar.
    DestinationPanel(bool move, int count, const std::optional<QString>& start, bool verify,
                     QWidget* parent = nullptr, bool homeInLocations = true);

    QCheckBox* verifyBox() const { return verify_; }
    SidebarController* places() const { return places_; }
    // "Copy 3 photos to…  (their .xmp tag files go with them)".
    static QString message(bool move, int count);

private:
    QCheckBox* verify_;
    SidebarController* places_ = nullptr;
};
