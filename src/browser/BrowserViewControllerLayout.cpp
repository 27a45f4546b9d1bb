// The browser's view tree, its bars and status line, fitting the bars to the window, the
// filmstrip and info toggles, and the first appearance.
#include "browser/BrowserViewController.h"
#include "browser/BarItems.h"
#include "browser/BrowserActions.h"
#include "browser/BrowserFileCommands.h"
#include "browser/BrowserGrid.h"
#include "browser/BrowserNavigation.h"
#include "browser/FilterBar.h"
#include "browser/FullViewBar.h"
#include "browser/GridBar.h"
#include "browser/SidebarController.h"
#include "browser/SidebarView.h"
#include "browser/StatusLine.h"
#include "controls/BarView.h"
#include "controls/FigureLabel.h"
#include "controls/FlatButton.h"
#include "controls/GridCollectionView.h"
#include "controls/OneLineLabel.h"
#include "controls/Pin.h"
#include "controls/SegmentedControl.h"
#include "controls/ThinSplitView.h"
#include "controls/ToastView.h"
#include "controls/UiFont.h"
#include "library/Palette.h"
#include "library/Prefs.h"
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QKeyEvent>
#include <QSlider>
#include <QTimer>
#include <QWindow>
#include <cmath>

namespace {
using BarItems::button;
using BarItems::commandButton;
using BarItems::row;
using BarItems::spacer;

// The stage the grid or the full view is put into: a plain area in a theme colour.
QWidget* stage(const QColor& color) {
    // Made without a parent, so the caller has to give it one: the splitter adopts the sidebar and
    // grid stages, and build parents the full stage by hand.
    auto* v = new QWidget;
    // A plain child widget paints no background by default, so without this the palette colour
    // below would not show.
    v->setAutoFillBackground(true);
    QPalette pal = v->palette();
    pal.setColor(QPalette::Window, color);
    v->setPalette(pal);
    return v;
}

}  // namespace

// Wires the whole view tree. The state, actions and file commands must exist already, as they are
// used here but not made. The order matters: the bars need the top bar and the filter bar, and the
// grid part needs the grid bar and the full view.
void BrowserViewController::build() {
    resize(1440, 900);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::bg());
    setPalette(pal);

    topBar = new BarView(Theme::bar(), this);
    filterBar = new FilterBar(*state, this);
    split = new ThinSplitView(Qt::Horizontal, this);
    fullStage = stage(Theme::stage());
    // Parented but kept out of the column layout, so it can cover the filter bar and the split;
    // layoutOverlays gives it its place.
    fullStage->setParent(this);
    statusBar = new StatusLine(*state, this);
    topBar->setFixedHeight(48);

    sidebarHost = stage(Theme::sidebar());
    // The divider stays between 160 and 480 points from the left.
    sidebarHost->setMinimumWidth(160);
    sidebarHost->setMaximumWidth(480);
    gridScroll = stage(Theme::bg());
    split->addWidget(sidebarHost);
    split->addWidget(gridScroll);
    // When the window is resized the sidebar keeps its width and the grid takes up the difference.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(topBar);
    column->addWidget(filterBar);
    column->addWidget(split, 1);
    column->addWidget(statusBar);
    fullStage->hide();

    buildSidebar();
    buildGridBar();
    buildFullBar();
    // The toast and the empty label float outside the layout too. Both must exist before the event
    // filter goes on below, because layoutOverlays measures them.
    toast = new ToastView(this);
    empty = new OneLineLabel(QString(), 14, Theme::quiet(), this);
    empty->setAlignment(Qt::AlignCenter);
    // Filters run newest first: the grid part fits the grid to the stage before the
    // overlays are laid out over it.
    gridScroll->installEventFilter(this);
    buildFull();
    gridPart_ = new BrowserGrid(*state, gridScroll, *gridBar, *full, this);
    grid = gridPart_->view();
    grid->setItemMenu(fileCommands_->buildPhotoMenu(*actions));
    connect(gridPart_, &BrowserGrid::interacted, this, [this] { interacted = true; });
    navigation_ = new BrowserNavigation(*state, *actions, *gridPart_, *full, *this, sheets, this);
    connect(navigation_, &BrowserNavigation::interacted, this, [this] { interacted = true; });
    connect(navigation_, &BrowserNavigation::message, this, &BrowserViewController::showToast);
}

void BrowserViewController::buildSidebar() {
    sidebar = new SidebarController(options_.homeInLocations, this);
    auto* holder = new QVBoxLayout(sidebarHost);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(sidebar->outline);
    // These are plain callbacks, not connections, so Qt doesn't drop them when the browser is
    // destroyed; the guarded pointer turns a late call into nothing.
    QPointer<BrowserViewController> self(this);
    sidebar->onOpen = [self](const QString& folder) {
        if (self) self->sidebarOpen(folder);
    };
    sidebar->onOpenInNewTab = [self](const QString& folder) {
        if (self) self->sidebarOpenInNewTab(folder);
    };
    // Whichever way a folder is opened, its entry is selected.
    connect(state, &BrowserState::folderChanged, this, [this] {
        // With no folder set, nothing is called and the sidebar stays as it was.
        if (state->folder()) sidebar->reveal(*state->folder());
    });
    // The connection only hears later changes, so a folder that is already set is revealed here.
    if (state->folder()) sidebar->reveal(*state->folder());
}

void BrowserViewController::buildGridBar() {
    gridBar = new GridBar(*state, *actions);
    connect(gridBar, &GridBar::editColoursChosen, this, [this] { editColours(); });
    pinLoose(gridBar, topBar);
    connect(filterBar, &FilterBar::filterChosen, this, [this] { scrollToCurrent(); });
}

void BrowserViewController::buildFullBar() {
    fullBar = new FullViewBar(*state, *actions);
    pinLoose(fullBar, topBar);
    fullBar->hide();
}

// Qt sends a show event every time the widget is shown again; the flag keeps the first-appearance
// work, such as the divider position, from running twice.
void BrowserViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!started) {
        started = true;
        viewDidAppear();
    }
}

void BrowserViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    viewDidLayout();
}

// Dragging the divider resizes the grid stage without resizing the browser, so resizeEvent alone
// would leave the empty label off centre. The event is still passed on.
bool BrowserViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gridScroll && event->type() == QEvent::Resize) layoutOverlays();
    return QWidget::eventFilter(watched, event);
}

void BrowserViewController::viewDidAppear() {
    split->setSizes({240, std::max(1, split->width() - 240 - ThinSplitView::dividerThickness)});
    navigation_->watchKeys();
    setMode(ViewMode::grid);
    Q_EMIT appeared();
}

void BrowserViewController::viewDidLayout() {
    // Both bars are fitted, even one that is hidden, so its items already suit the width when it
    // is shown.
    fit(gridBar, gridBar->optionalItems());
    fit(fullBar, fullBar->optionalItems());
    layoutOverlays();
}

void BrowserViewController::layoutOverlays() {
    if (!fullStage) return;
    // QRect's bottom is the last row inside: a bar 48 high at 0 has bottom 47, so the stage starts
    // at 48.
    const int top = topBar->geometry().bottom() + 1;
    fullStage->setGeometry(0, top, width(), std::max(0, statusBar->geometry().top() - top));
    // Leaves at least 20 points on either side: a toast wanting 400 in a window 300 wide gets 260,
    // at x 20.
    const int toastWidth = std::min(toast->sizeHint().width(), std::max(0, width() - 40));
    toast->setGeometry((width() - toastWidth) / 2, statusBar->geometry().top() - 20 - toast->height(),
                       toastWidth, toast->height());
    // The stage sits inside the splitter, while the label is a child of the browser, so its origin
    // is mapped first.
    const QRect stageRect(gridScroll->mapTo(this, QPoint(0, 0)), gridScroll->size());
    const QSize emptySize(std::min(stageRect.width(), empty->sizeHint().width() + 8), empty->sizeHint().height());
    empty->setGeometry(QRect(QPoint(0, 0), emptySize).translated(stageRect.center() - QPoint(emptySize.width() / 2, emptySize.height() / 2)));
    empty->raise();
    toast->raise();
}

// Hides optional items, first in the list first, until the bar fits. Each pass starts from the
// width with everything shown, so items come back when the window widens. With 800 of room and 850
// needed, dropping a 60-point item with spacing 6 leaves 784, within 796, and the rest stay.
void BrowserViewController::fit(QWidget* bar, const QList<QWidget*>& optional) {
    const int room = topBar->width();
    // A child widget not yet laid out has Qt's default width of 100, which says nothing about the
    // real room.
    if (room <= 100 || optional.isEmpty() || !bar) return;
    auto spacingOf = [](QWidget* v) {
        auto* box = v->parentWidget() ? qobject_cast<QBoxLayout*>(v->parentWidget()->layout()) : nullptr;
        return box ? box->spacing() : 6;
    };
    auto widthOf = [](QWidget* v) { return v->sizeHint().width(); };
    // The layout's minimum leaves out hidden items, so the loop adds them back. isHidden reads an
    // item's own flag and so also works while the whole bar is hidden.
    int need = bar->layout()->minimumSize().width();
    for (QWidget* v : optional)
        if (v->isHidden()) need += widthOf(v) + spacingOf(v);
    QList<bool> hide;
    for (QWidget* v : optional) {
        const bool marked = need > room - 4;
        if (marked) need -= widthOf(v) + spacingOf(v);
        hide.append(marked);
    }
    // Only items whose state differs are touched, which spares needless layout passes.
    for (int i = 0; i < optional.size(); ++i)
        if (optional[i]->isHidden() != hide[i]) optional[i]->setHidden(hide[i]);
}

// The choice lives in the shared preferences, not in a field here, and is flipped before the
// panels are applied.
void BrowserViewController::toggleFilmstrip() {
    Prefs::shared().setShowFilmstrip(!Prefs::shared().showFilmstrip());
    applyPanels();
}

void BrowserViewController::toggleInfo() {
    Prefs::shared().setShowInfo(!Prefs::shared().showInfo());
    applyPanels();
}
