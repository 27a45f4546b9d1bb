/*
 * Turns clicks on the colour chips into a set of tag numbers held by BrowserState, and draws the
 * chips back from that state. A click runs toggle, which hands a changed set to setFilter; the
 * chips themselves are redrawn by showCounts, connected to the state's signals. Changed settings
 * come in through showColours, which ends in the same recount. The chips thus keep no filter of
 * their own that could drift from the state's.
 */
#include "browser/FilterBar.h"
#include "browser/BarItems.h"
#include "browser/BrowserState.h"
#include "controls/OneLineLabel.h"
#include "controls/Pin.h"
#include "library/Palette.h"
#include "library/Prefs.h"
#include <QBoxLayout>
#include <array>

FilterBar::FilterBar(BrowserState& state, QWidget* parent) : BarView(Theme::bar(), parent), state_(state) {
    setFixedHeight(40);
    using BarItems::button;
    for (int tag = 1; tag <= 9; ++tag) {
        auto* chip = button(QStringLiteral("0"), FlatButton::Style::chip, this, [this, tag] { toggle(tag); });
        chip->setTag(tag);
        // Appended in tag order, so tag n sits at index n - 1, which chip() relies on.
        chips_.append(chip);
    }
    // Tag 0 stands for photos without a tag, so this chip can share toggle() and be combined with
    // the colours.
    untagged_ = button(QStringLiteral("Untagged"), FlatButton::Style::chip, this, [this] { toggle(0); });
    showAll_ = button(QStringLiteral("Show all"), FlatButton::Style::chip, this, [this] {
        state_.setFilter({});
        Q_EMIT filterChosen();
    });

    auto* chipRow = new QWidget;
    auto* chipsLayout = new QHBoxLayout(chipRow);
    chipsLayout->setContentsMargins(14, 0, 14, 0);
    chipsLayout->setSpacing(6);
    auto* show = BarItems::label(QStringLiteral("Show"));
    show->setContentsMargins(0, 0, 4, 0);  // 10 after the label in all
    chipsLayout->addWidget(show, 0, Qt::AlignVCenter);
    for (FlatButton* chip : chips_) chipsLayout->addWidget(chip, 0, Qt::AlignVCenter);
    chipsLayout->addWidget(untagged_, 0, Qt::AlignVCenter);
    chipsLayout->addWidget(showAll_, 0, Qt::AlignVCenter);
    chipsLayout->addWidget(BarItems::spacer(), 1);
    auto* hint = new OneLineLabel(
        QStringLiteral("Click colours to combine them · 1–9 tags the selection · 0 clears"), 12,
        Theme::quiet());
    hint->elideMode = Qt::ElideRight;
    hint->setShrinkable(true);
    hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With stretch 100 against the spacer's 1, the hint takes nearly all the spare width, and it
    // can shrink with an ellipsis when the bar is narrow.
    chipsLayout->addWidget(hint, 100, Qt::AlignVCenter);
    pinLoose(chipRow, this);
    // Needs all the chips to exist, as it goes on to showCounts; it fills them in before the first
    // signal arrives.
    showColours();

    for (auto signal : {&BrowserState::photosChanged, &BrowserState::photosEdited, &BrowserState::filterChanged})
        connect(&state, signal, this, &FilterBar::showCounts);
    connect(&state, &BrowserState::modeChanged, this,
            [this] { setFixedHeight(state_.mode() == ViewMode::grid ? 40 : 0); });
    connect(&Prefs::shared(), &Prefs::changed, this, &FilterBar::showColours);
}

FlatButton* FilterBar::chip(int tag) const {
    if (tag == 0) return untagged_;
    return tag >= 1 && tag <= chips_.size() ? chips_[tag - 1] : nullptr;
}

void FilterBar::toggle(int tag) {
    std::set<int> filter = state_.filter();
    // erase returns how many elements it removed, so 0 means the tag was not in the set and has to
    // go in. From {2, 5}, clicking 5 leaves {2}, and clicking 7 gives {2, 5, 7}.
    if (!filter.erase(tag)) filter.insert(tag);
    state_.setFilter(std::move(filter));
    Q_EMIT filterChosen();
}

void FilterBar::showColours() {
    for (FlatButton* chip : chips_) {
        const int n = chip->tag();
        chip->setDot(Prefs::shared().tagColour(n));
        chip->setToolTip(QString::number(n) + QStringLiteral(" · ") + Prefs::shared().tagName(n) +
                         QStringLiteral(" — show only this colour (click more to combine)"));
    }
    // The spoken names built in showCounts contain the tag names too, so a renamed tag has to pass
    // through there as well.
    showCounts();
}

void FilterBar::showCounts() {
    std::array<int, 10> counts{};
    const std::set<int>& filter = state_.filter();
    // The count ignores the filter. Slot 0 collects the untagged photos, and a tag outside 0 to 9
    // is left out, which keeps the index within the array.
    for (const auto& item : state_.all())
        if (item->tag >= 0 && item->tag <= 9) ++counts[size_t(item->tag)];
    for (FlatButton* chip : chips_) {
        const int n = chip->tag();
        const int k = n >= 0 && n <= 9 ? counts[size_t(n)] : 0;
        chip->setLabel(QString::number(k));
        chip->setOn(filter.count(n) > 0);
        chip->setAccessibilityName(QStringLiteral("Show ") + Prefs::shared().tagName(n) + QStringLiteral(" (") +
                                   QString::number(n) + QStringLiteral("), ") + QString::number(k) +
                                   QStringLiteral(" photos"));
    }
    untagged_->setLabel(QStringLiteral("Untagged ") + QString::number(counts[0]));
    untagged_->setOn(filter.count(0) > 0);
    // An empty set means no chip is on, so there is nothing for "Show all" to undo.
    showAll_->setHidden(filter.empty());
}
