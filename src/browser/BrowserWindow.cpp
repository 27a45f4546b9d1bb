/*
 * Keeps the controller list, the tab bar and the stack of browser widgets in step. The list and
 * the bar share one index order, while the stack is addressed by widget. A switch of tabs goes
 * through the bar's currentChanged signal, which picks the page and the window title. Closing only
 * announces the tabs through tabWillClose; a tab leaves the window when removeTab is called.
 */
#include "browser/BrowserWindow.h"
#include "browser/BrowserViewController.h"
#include "browser/BrowserWindowController.h"
#include "controls/SheetQueue.h"
#include "controls/UiFont.h"
#include "library/Palette.h"
#include <QCloseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

BrowserWindow::BrowserWindow()
    : tabBar_(new QTabBar), stack_(new QStackedWidget), sheets_(new SheetQueue(this)) {
    // Closing hides the window without deleting it; BrowserWindowController deletes it after the
    // last tab has left.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowIcon(QIcon(QStringLiteral(":/icons/quillmoor.svg")));
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    tabBar_->setDocumentMode(true);
    tabBar_->setTabsClosable(true);
    tabBar_->setMovable(true);
    tabBar_->setExpanding(true);
    tabBar_->setElideMode(Qt::ElideMiddle);
    tabBar_->setDrawBase(false);
    tabBar_->setFont(UiFont::font(12.5));
    tabBar_->setStyleSheet(QStringLiteral(
        "QTabBar { background: %1; }"
        "QTabBar::tab { background: %1; color: %3; height: 28px; padding: 0 28px;"
        " border: none; border-right: 1px solid %4; border-bottom: 1px solid %4; }"
        "QTabBar::tab:selected { background: %2; color: %5; border-bottom-color: %2; }"
        "QTabBar::close-button { image: url(:/icons/close.svg); subcontrol-position: left; }")
                               .arg(Theme::bg().name(), Theme::bar().name(), Theme::quiet().name(),
                                    Theme::line().name(), Theme::text().name()));
    column->addWidget(tabBar_);
    column->addWidget(stack_, 1);
    setCentralWidget(host);
    tabBar_->hide();

    connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) {
        // The index is -1 once the bar has no tabs left.
        if (index < 0 || index >= tabs_.size()) return;
        stack_->setCurrentWidget(tabs_[index]->browser);
        setWindowTitle(tabBar_->tabText(index));
    });
    // The stack needs no reordering, since its pages are picked by widget.
    connect(tabBar_, &QTabBar::tabMoved, this, [this](int from, int to) { tabs_.move(from, to); });
    connect(tabBar_, &QTabBar::tabCloseRequested, this, [this](int index) { closeTab(index); });
}

BrowserWindow::~BrowserWindow() = default;

void BrowserWindow::addTab(BrowserWindowController* controller, int index) {
    // An index out of range, such as the default -1, appends the tab.
    if (index < 0 || index > tabs_.size()) index = int(tabs_.size());
    // The list and the stack are filled before the bar: inserting the first tab emits
    // currentChanged at once, and its handler looks in both.
    tabs_.insert(index, controller);
    stack_->addWidget(controller->browser);
    const QString title = BrowserViewController::titleFor(controller->browser->state->folder());
    tabBar_->insertTab(index, title);
    syncTabBar();
}

void BrowserWindow::removeTab(BrowserWindowController* controller) {
    const int index = indexOf(controller);
    if (index < 0) return;
    // The list shrinks before the bar does, because removing the current tab emits currentChanged
    // with an index into the remaining tabs.
    tabs_.removeAt(index);
    stack_->removeWidget(controller->browser);
    // removeWidget leaves the page a child of the stack, so without this the window's deletion
    // would take the browser with it.
    controller->browser->setParent(nullptr);
    tabBar_->removeTab(index);
    syncTabBar();
}

void BrowserWindow::setCurrent(BrowserWindowController* controller) {
    const int index = indexOf(controller);
    if (index >= 0) tabBar_->setCurrentIndex(index);
    // The bar emits nothing when the tab is already current, so the page and title are also set
    // directly.
    stack_->setCurrentWidget(controller->browser);
    setWindowTitle(tabBar_->tabText(tabBar_->currentIndex()));
}

BrowserWindowController* BrowserWindow::currentController() const {
    const int index = tabBar_->currentIndex();
    return index >= 0 && index < tabs_.size() ? tabs_[index] : nullptr;
}

void BrowserWindow::setTabTitle(BrowserWindowController* controller, const QString& title) {
    const int index = indexOf(controller);
    if (index < 0) return;
    tabBar_->setTabText(index, title);
    tabBar_->setTabToolTip(index, controller->browser->state->folder().value_or(title));
    if (index == tabBar_->currentIndex()) setWindowTitle(title);
}

void BrowserWindow::closeTab(int index) {
    if (index < 0 || index >= tabs_.size()) return;
    if (tabs_.size() == 1) {
        // closeEvent announces this last tab, so it isn't announced here as well.
        close();
        return;
    }
    Q_EMIT tabWillClose(tabs_[index]);
}

void BrowserWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Loops over a copy, as a receiver may call removeTab and change the list meanwhile.
    for (BrowserWindowController* controller : QList(tabs_)) Q_EMIT tabWillClose(controller);
}

void BrowserWindow::syncTabBar() {
    tabBar_->setVisible(tabs_.size() > 1);
    if (auto* current = currentController()) setWindowTitle(tabBar_->tabText(indexOf(current)));
}
