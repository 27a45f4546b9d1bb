#pragma once
#include <QMainWindow>
#include <QList>

class BrowserWindowController;
class QStackedWidget;
class QTabBar;
class SheetQueue;

// A top-level browser window. It hosts one or more browsers as tabs; the tab bar shows
// once there are two. Closing a tab or the window tells each closing tab's controller,
// whose owner then drops it; the window goes away with its last tab.
class BrowserWindow : public QMainWindow {
    Q_OBJECT
public:
    BrowserWindow();
    ~BrowserWindow() override;

    void addTab(BrowserWindowController* controller, int index = -1);
    // Takes a tab out without closing it (its controller goes on living).
    void removeTab(BrowserWindowController* controller);
    void setCurrent(BrowserWindowController* controller);
    BrowserWindowController* currentController() const;
    QList<BrowserWindowController*> controllers() const { return tabs_; }
    int indexOf(BrowserWindowController* controller) const { return int(tabs_.indexOf(controller)); }
    void setTabTitle(BrowserWindowController* controller, const QString& title);
    // Closes one tab as its close button does.
    void closeTab(int index);
    SheetQueue* sheets() const { return sheets_; }
    QTabBar* tabBar() const { return tabBar_; }

Q_SIGNALS:
    // A tab is closing: its controller is about to be dropped by its owner.
    void tabWillClose(BrowserWindowController* controller);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void syncTabBar();
    QTabBar* tabBar_;
    QStackedWidget* stack_;
    SheetQueue* sheets_;
    QList<BrowserWindowController*> tabs_;
};
