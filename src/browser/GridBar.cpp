/*
 * Builds the grid view's bar and keeps its sort controls in step with BrowserState. A click on a
 * sort control runs a browser command; when the state signals sortChanged, showSort reads the key
 * and direction back from it. Moving the size slider or pressing the tag colours button just emits
 * a signal for the owner to act on. The state and the actions are held by reference, so both must
 * outlive the bar.
 */
#include "browser/GridBar.h"
#include "browser/BarItems.h"
#include "browser/BrowserActions.h"
#include "browser/BrowserState.h"
#include "controls/Pin.h"
#include "controls/SegmentedControl.h"
#include "library/Palette.h"
#include "library/Prefs.h"
#include <QBoxLayout>
#include <QSlider>
#include <cmath>

namespace {
QWidget* sizeGlyph(int side, double radius) {
    auto* box = new QWidget;
    box->setFixedSize(side, side);
    box->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: %2px;")
                           .arg(Theme::quiet().name())
                           .arg(radius));
    // A plain widget needs this attribute for the style sheet's border to be painted.
    box->setAttribute(Qt::WA_StyledBackground);
    return box;
}
}  // namespace

GridBar::GridBar(const BrowserState& state, BrowserActions& actions) : state_(state) {
    using BarItems::commandButton;
    using BarItems::row;
    sizeSlider_ = new QSlider(Qt::Horizontal);
    sizeSlider_->setRange(90, 320);
    sizeSlider_->setFixedWidth(130);
    // Set before the signal is connected, so the stored size is not reported as a user's choice.
    // 149.6 is rounded to 150, where a bare cast would give 149; the slider clamps values outside
    // its range.
    sizeSlider_->setValue(int(std::lround(Prefs::shared().thumbSize())));
    sizeSlider_->setAccessibleName(QStringLiteral("Thumbnail size"));
    sizeSlider_->setToolTip(QStringLiteral("Thumbnail size (+ and − keys)"));
    auto* size = row(8, {sizeGlyph(8, 2), sizeSlider_, sizeGlyph(14, 3)});
    connect(sizeSlider_, &QSlider::valueChanged, this, &GridBar::sizeChosen);

    sortControl_ = new SegmentedControl(
        {QStringLiteral("Name"), QStringLiteral("Capture time"), QStringLiteral("Modified")});
    sortControl_->setSelectedSegment(int(state.sortKey()));
    sortControl_->setAccessibleName(QStringLiteral("Sort by"));
    connect(sortControl_, &SegmentedControl::activated, this, [this, &actions] {
        // Indexed by segment, so its order must match the labels above and the numeric order of
        // the state's sort keys, which are cast straight to segments.
        static const BrowserCommand sorts[] = {BrowserCommand::sortByName, BrowserCommand::sortByCaptureTime,
                                               BrowserCommand::sortByModified};
        const int segment = sortControl_->selectedSegment();
        // With no segment selected (a negative index) the sort falls back to the name instead of
        // reading outside the table.
        actions.run(segment >= 0 && segment < 3 ? sorts[segment] : BrowserCommand::sortByName);
    });
    // Its label tells the direction, so it is never shown on.
    direction_ = commandButton(directionLabel(state.ascending()), FlatButton::Style::normal,
                               actions.action(BrowserCommand::sortAscending), false);

    auto* tagColours = BarItems::button(QStringLiteral("Tag colours…"), FlatButton::Style::normal, this,
                                        [this] { Q_EMIT editColoursChosen(); });
    auto* copy = commandButton(QStringLiteral("Copy…"), FlatButton::Style::normal, actions.action(BrowserCommand::copyTo));
    copy->setToolTip(QStringLiteral("Copy the selected photos to another folder (Shift+Ctrl+C)"));
    auto* move = commandButton(QStringLiteral("Move…"), FlatButton::Style::normal, actions.action(BrowserCommand::moveTo));
    move->setToolTip(QStringLiteral("Move the selected photos to another folder (Shift+Ctrl+M)"));
    auto* open = commandButton(QStringLiteral("Open  ↵"), FlatButton::Style::primary, actions.action(BrowserCommand::open));
    optional_ = {tagColours};

    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(14, 0, 14, 0);
    bar->setSpacing(14);
    for (QWidget* v : {BarItems::label(QStringLiteral("Size")), size, divider(), BarItems::label(QStringLiteral("Sort")),
                       row(6, {sortControl_, direction_})})
        bar->addWidget(v, 0, Qt::AlignVCenter);
    // The one item with a stretch factor: it takes the spare width and so pushes the commands to
    // the right edge.
    bar->addWidget(BarItems::spacer(), 1);
    bar->addWidget(row(6, {tagColours, copy, move, open}), 0, Qt::AlignVCenter);

    connect(&state, &BrowserState::sortChanged, this, &GridBar::showSort);
}

QString GridBar::directionLabel(bool up) {
    return up ? QStringLiteral("↑  Ascending") : QStringLiteral("↓  Descending");
}

void GridBar::showSort() {
    // Read from the state, not from the last click, so a sort changed elsewhere shows here too.
    sortControl_->setSelectedSegment(int(state_.sortKey()));
    direction_->setLabel(directionLabel(state_.ascending()));
}
