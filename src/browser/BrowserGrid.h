#pragma once
#include <QObject>
#include <QSize>
#include <QString>

class BrowserGridSource;
class BrowserState;
class FullView;
class GridBar;
class GridCollectionView;
class QWidget;

// A browser's thumbnail grid and the filmstrip of its full view, which show the same
// photos from one data source. It makes the grid inside its stage, keeps the thumbnail
// size of the grid bar's slider within what the grid's width allows, moves the selection
// and the current photo for clicks and arrow keys, shows the current photo in the full
// view with the filmstrip on it, and asks for the previews of the filmstrip's neighbours
// before they are wanted. It follows the state's announcements and the settings' tag
// colours itself. Main thread only; every index from a view is checked against the
// visible photos before use.
class BrowserGrid : public QObject {
    Q_OBJECT
public:
    // Makes the grid inside `stage` and links the filmstrip of `full` to it. The grid bar's
    // size slider sets the thumbnail size.
    BrowserGrid(BrowserState& state, QWidget* stage, GridBar& bar, FullView& full, QObject* parent);

    // From now on the grid and the full view follow the state and the settings; connected
    // after whatever lays the views out for a mode, before the bars that report on them.
    void follow();

    GridCollectionView* view() const { return grid_; }

    void scrollToTop();
    void scrollToCurrent();
    // One column fewer ("+") or more ("-"), or a beep when the size range has no room.
    void nudgeThumbs(bool bigger);
    // An arrow key in the grid: the current photo moves, Shift extends the run.
    void moveByKey(int keyCode, bool extend);
    // The grid's own Select All, which it reports as the user's change.
    void selectAll();
    // Drops this browser's queued thumbnail work; the memory cache stays.
    void cancelThumbnails();

Q_SIGNALS:
    // The user changed the selection in the grid.
    void interacted();
    // The full view shows the photo named `name`.
    void photoShown(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void followPhotos();
    void followCurrent();
    void followSelection();
    void followMode();
    void followEdits();
    void followSettings();
    void showCurrent();                    // the full view shows the current photo
    void reloadFilm();                     // the filmstrip shows the state's film
    void prefetch(int around);             // previews of the filmstrip's neighbours
    void showTagColours();                 // tag strips of the cells on screen
    void selectRun(int to, bool adding);   // a Shift-click
    int columns() const;                   // at least 1
    QSize cellSize() const;
    double clipWidth() const;              // width of the grid's visible area
    double sliderValue() const;            // the thumbnail size, fractions kept
    void updateSizeRange();
    void sizeChanged();

    BrowserState& state_;
    QWidget* const stage_;
    GridBar& bar_;
    FullView& full_;
    GridCollectionView* grid_ = nullptr;
    BrowserGridSource* source_ = nullptr;
};
