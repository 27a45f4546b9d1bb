#include "browser/BrowserViewTree.h"
#include "browser/BrowserState.h"
#include "browser/FilterBar.h"
#include "browser/FullViewBar.h"
#include "browser/GridBar.h"
#include "browser/StatusLine.h"
#include "controls/BarView.h"
#include "controls/OneLineLabel.h"
#include "controls/Pin.h"
#include "controls/ThinSplitView.h"
#include "controls/ToastView.h"
#include "library/Palette.h"
#include "platform/SafeFiles.h"
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <cerrno>

namespace {
// The stage the grid or the full view is put into: a plain area in a theme colour.
QWidget* stage(const QColor& color) {
    auto* v = new QWidget;
    v->setAutoFillBackground(true);
    QPalette pal = v->palette();
    pal.setColor(QPalette::Window, color);
    v->setPalette(pal);
    return v;
}
}  // namespace

BrowserViewTree::BrowserViewTree(BrowserState& state, BrowserActions& actions, QWidget& browser)
    : QObject(&browser), state_(state), browser_(browser) {
    build(actions);
    // The stages and bars of a mode are in place before the grid scrolls in them.
    connect(&state_, &BrowserState::modeChanged, this, &BrowserViewTree::followMode);
}

void BrowserViewTree::build(BrowserActions& actions) {
    QWidget* self = &browser_;
    self->resize(1440, 900);
    self->setAutoFillBackground(true);
    QPalette pal = self->palette();
    pal.setColor(QPalette::Window, Theme::bg());
    self->setPalette(pal);

    topBar_ = new BarView(Theme::bar(), self);
    filterBar_ = new FilterBar(state_, self);
    split_ = new ThinSplitView(Qt::Horizontal, self);
    fullStage_ = stage(Theme::stage());
    fullStage_->setParent(self);
    statusLine_ = new StatusLine(state_, self);
    topBar_->setFixedHeight(48);

    sidebarHost_ = stage(Theme::sidebar());
    // The divider stays between 160 and 480 points from the left.
    sidebarHost_->setMinimumWidth(160);
    sidebarHost_->setMaximumWidth(480);
    gridStage_ = stage(Theme::bg());
    split_->addWidget(sidebarHost_);
    split_->addWidget(gridStage_);
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);

    auto* column = new QVBoxLayout(self);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(topBar_);
    column->addWidget(filterBar_);
    column->addWidget(split_, 1);
    column->addWidget(statusLine_);
    fullStage_->hide();

    gridBar_ = new GridBar(state_, actions);
    pinLoose(gridBar_, topBar_);
    fullBar_ = new FullViewBar(state_, actions);
    pinLoose(fullBar_, topBar_);
    fullBar_->hide();

    toast_ = new ToastView(self);
    empty_ = new OneLineLabel(QString(), 14, Theme::quiet(), self);
    empty_->setAlignment(Qt::AlignCenter);
    // Filters run newest first: the grid, put in its stage after this, is fitted to the
    // stage before the overlays are placed over it.
    gridStage_->installEventFilter(this);
}

void BrowserViewTree::follow() {
    connect(&state_, &BrowserState::photosChanged, this, &BrowserViewTree::showEmptyText);
    connect(&state_, &BrowserState::listingErrorChanged, this, &BrowserViewTree::showEmptyText);
}

bool BrowserViewTree::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gridStage_ && event->type() == QEvent::Resize) layoutOverlays();
    return QObject::eventFilter(watched, event);
}

void BrowserViewTree::followMode() {
    const bool isGrid = state_.mode() == ViewMode::grid;
    // The full view is laid over the split view, which keeps its place in the layout.
    gridBar_->setVisible(isGrid);
    fullStage_->setVisible(!isGrid);
    fullBar_->setVisible(!isGrid);
    if (!isGrid) {
        fullStage_->raise();
        empty_->hide();
        layoutOverlays();
        return;
    }
    empty_->setVisible(state_.visible().empty());
    // The filter bar is back: lay the grid out at its final height now, or the grid would
    // put the current photo under the status bar by the filter bar's height.
    if (browser_.layout()) browser_.layout()->activate();
    layoutOverlays();
}

void BrowserViewTree::showEmptyText() {
    const bool none = state_.visible().empty();
    empty_->setHidden(!none || state_.mode() == ViewMode::full);
    if (state_.all().empty() && state_.listingError())
        empty_->setText(unlistedText(state_.listingError()));
    else if (state_.all().empty())
        empty_->setText(QStringLiteral("No photos or videos in this folder"));
    else if (none)
        empty_->setText(QStringLiteral("Nothing tagged with those colours"));
    layoutOverlays();
}

QString BrowserViewTree::unlistedText(int error) {
    // A mistyped path, or a folder removed since it was last seen: not an empty shoot.
    if (error == ENOENT) return QStringLiteral("This folder doesn’t exist");
    if (error == ENOTDIR) return QStringLiteral("This isn’t a folder");
    return QStringLiteral("This folder can’t be read (%1)").arg(SafeFiles::errorText(error));
}

void BrowserViewTree::showOpening(const QString& name) {
    empty_->setText(QStringLiteral("Opening %1…").arg(name));
    empty_->show();
    layoutOverlays();
}

void BrowserViewTree::showToast(const QString& text) {
    toast_->showMessage(text);
    layoutOverlays();
}

void BrowserViewTree::placeDivider() {
    split_->setSizes({240, std::max(1, split_->width() - 240 - ThinSplitView::dividerThickness)});
}

void BrowserViewTree::fitToWidth() {
    fit(gridBar_, gridBar_->optionalItems());
    fit(fullBar_, fullBar_->optionalItems());
    layoutOverlays();
}

void BrowserViewTree::layoutOverlays() {
    const int width = browser_.width();
    const int top = topBar_->geometry().bottom() + 1;
    fullStage_->setGeometry(0, top, width, std::max(0, statusLine_->geometry().top() - top));
    const QSize toast = toast_->sizeFor(std::max(0, width - 40));
    toast_->setGeometry((width - toast.width()) / 2, statusLine_->geometry().top() - 20 - toast.height(),
                        toast.width(), toast.height());
    const QRect stageRect(gridStage_->mapTo(&browser_, QPoint(0, 0)), gridStage_->size());
    const QSize emptySize(std::min(stageRect.width(), empty_->sizeHint().width() + 8), empty_->sizeHint().height());
    empty_->setGeometry(QRect(QPoint(0, 0), emptySize)
                            .translated(stageRect.center() - QPoint(emptySize.width() / 2, emptySize.height() / 2)));
    empty_->raise();
    toast_->raise();
}

void BrowserViewTree::fit(QWidget* bar, const QList<QWidget*>& optional) {
    const int room = topBar_->width();
    if (room <= 100 || optional.isEmpty() || !bar) return;
    auto spacingOf = [](QWidget* v) {
        auto* box = v->parentWidget() ? qobject_cast<QBoxLayout*>(v->parentWidget()->layout()) : nullptr;
        return box ? box->spacing() : 6;
    };
    auto widthOf = [](QWidget* v) { return v->sizeHint().width(); };
    int need = bar->layout()->minimumSize().width();
    for (QWidget* v : optional)
        if (v->isHidden()) need += widthOf(v) + spacingOf(v);
    QList<bool> hide;
    for (QWidget* v : optional) {
        const bool marked = need > room - 4;
        if (marked) need -= widthOf(v) + spacingOf(v);
        hide.append(marked);
    }
    for (int i = 0; i < optional.size(); ++i)
        if (optional[i]->isHidden() != hide[i]) optional[i]->setHidden(hide[i]);
}
