#pragma once
#include <QList>
#include <QObject>
#include <QString>

class BarView;
class BrowserActions;
class BrowserState;
class FilterBar;
class FullViewBar;
class GridBar;
class QLabel;
class QWidget;
class StatusLine;
class ThinSplitView;
class ToastView;

// The view tree of one browser, made inside the browser's own widget: the top bar holding
// the grid's or the full view's controls, the filter bar, the sidebar beside the grid's
// stage, the status line, and laid over them the full view's stage, the toast and the
// text over an empty grid. It fits the bars to the window's width, hiding their optional
// items first, and shows the bars and stages of the state's mode. Main thread only.
class BrowserViewTree : public QObject {
    Q_OBJECT
public:
    // Builds the tree in `browser`, and from then on follows the state's mode.
    BrowserViewTree(BrowserState& state, BrowserActions& actions, QWidget& browser);

    // From now on the text over the grid follows the photos shown; connected after the
    // grid, before the status line.
    void follow();

    QWidget* sidebarHost() const { return sidebarHost_; }  // the folder sidebar is put here
    QWidget* gridStage() const { return gridStage_; }      // the grid is put here
    QWidget* fullStage() const { return fullStage_; }      // the full view is put here
    FilterBar& filterBar() const { return *filterBar_; }
    GridBar& gridBar() const { return *gridBar_; }
    FullViewBar& fullBar() const { return *fullBar_; }
    StatusLine& statusLine() const { return *statusLine_; }

    // The browser appeared: the sidebar takes its first width.
    void placeDivider();
    // The browser's size changed: the bars are fitted and the overlays placed again.
    void fitToWidth();
    // A short message in the toast, placed for the window as it is.
    void showToast(const QString& text);
    // "Opening <name>…" over the grid until the folder's photos are in.
    void showOpening(const QString& name);
    // What the grid says of a folder that could not be listed for `error` (an errno).
    static QString unlistedText(int error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(BrowserActions& actions);
    void followMode();
    void showEmptyText();
    void layoutOverlays();
    // Hides optional bar items, from the front of the list, until the bar fits.
    void fit(QWidget* bar, const QList<QWidget*>& optional);

    BrowserState& state_;
    QWidget& browser_;
    BarView* topBar_ = nullptr;
    FilterBar* filterBar_ = nullptr;   // the colour filter, under the grid's bar
    ThinSplitView* split_ = nullptr;   // sidebar beside the grid
    QWidget* sidebarHost_ = nullptr;
    QWidget* gridStage_ = nullptr;
    QWidget* fullStage_ = nullptr;     // laid over the content in the full view
    StatusLine* statusLine_ = nullptr;
    GridBar* gridBar_ = nullptr;       // grid controls in the top bar
    FullViewBar* fullBar_ = nullptr;   // full-view controls in the top bar
    ToastView* toast_ = nullptr;
    QLabel* empty_ = nullptr;          // shown instead of an empty grid
};
