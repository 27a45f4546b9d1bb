/*
 * Binds a row of buttons to the browser's actions and mirrors the shown photo in the tag keys and
 * the zoom figure. Clicks leave through the actions, and nothing here changes the photo or the
 * zoom. Results come back as signals from the state, the full view and the settings, all of which
 * end in showPhoto. The constructor makes none of those connections, so the bar stays as first
 * drawn until follow() is called.
 */
#include "browser/FullViewBar.h"
#include "browser/BarItems.h"
#include "browser/BrowserActions.h"
#include "browser/BrowserState.h"
#include "browser/FullView.h"
#include "controls/FigureLabel.h"
#include "controls/Pin.h"
#include "library/Palette.h"
#include "library/Prefs.h"
#include <QBoxLayout>
#include <QLayout>

// `actions` is needed only while the buttons are made; the bar itself keeps just the state.
FullViewBar::FullViewBar(const BrowserState& state, BrowserActions& actions) : state_(state) {
    using BarItems::commandButton;
    using BarItems::row;
    auto command = [&actions](BrowserCommand c) { return actions.action(c); };
    auto* thumbnails = commandButton(QStringLiteral("‹  Thumbnails"), FlatButton::Style::normal,
                                     command(BrowserCommand::showThumbnails), false);
    auto* prev = commandButton(QStringLiteral("←"), FlatButton::Style::normal, command(BrowserCommand::previousPhoto));
    prev->setAccessibilityName(QStringLiteral("Previous photo"));
    auto* next = commandButton(QStringLiteral("→"), FlatButton::Style::normal, command(BrowserCommand::nextPhoto));
    next->setAccessibilityName(QStringLiteral("Next photo"));

    auto* zoomOutButton = commandButton(QStringLiteral("−"), FlatButton::Style::square, command(BrowserCommand::zoomOut));
    zoomOutButton->setAccessibilityName(QStringLiteral("Zoom out"));
    zoomLabel_ = new FigureLabel(QStringLiteral("Fill"), 12.5, Theme::text());
    // A fixed width keeps the buttons on either side from shifting as the text goes from "Fill" to
    // "Fill · 43%" or "150%".
    zoomLabel_->setFixedWidth(92);
    zoomLabel_->setAlignment(Qt::AlignCenter);
    auto* zoomInButton = commandButton(QStringLiteral("+"), FlatButton::Style::square, command(BrowserCommand::zoomIn));
    zoomInButton->setAccessibilityName(QStringLiteral("Zoom in"));
    auto* fitButton = commandButton(QStringLiteral("Z  Fill"), FlatButton::Style::normal, command(BrowserCommand::fill));

    // The tag keys are on for the shown photo's tag (showPhoto), not for a check.
    auto* tagGroup = row(4, {});
    for (int tag = 1; tag <= 9; ++tag) {
        auto* key = commandButton(QString(), FlatButton::Style::square, command(BrowserActions::tagCommand(tag)), false);
        key->setTag(tag);
        // Appended in tag order, so tagKey() finds tag n at index n - 1.
        tagKeys_.append(key);
        tagGroup->layout()->addWidget(key);
    }
    // Left out of tagKeys_, so it gets no dot and showPhoto does not light it for an untagged
    // photo.
    auto* clear = commandButton(QStringLiteral("0"), FlatButton::Style::square, command(BrowserCommand::clearTag), false);
    clear->setAccessibilityName(QStringLiteral("Clear tag"));
    tagGroup->layout()->addWidget(clear);

    auto* filmButton = commandButton(QStringLiteral("Filmstrip"), FlatButton::Style::normal, command(BrowserCommand::toggleFilmstrip));
    auto* infoButton = commandButton(QStringLiteral("Info"), FlatButton::Style::normal, command(BrowserCommand::toggleInfoPanel));
    auto* copy = commandButton(QStringLiteral("Copy…"), FlatButton::Style::normal, command(BrowserCommand::copyTo));
    auto* move = commandButton(QStringLiteral("Move…"), FlatButton::Style::normal, command(BrowserCommand::moveTo));
    // The tag group counts as one item, so its nine keys and the 0 key go together when room runs
    // out.
    optional_ = {move, copy, tagGroup};

    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(14, 0, 14, 0);
    bar->setSpacing(16);
    // A braced list in a range-for needs a single element type, hence the cast of the first button
    // to QWidget*.
    for (QWidget* v : {static_cast<QWidget*>(thumbnails), row(4, {prev, next}), divider(),
                       row(6, {zoomOutButton, zoomLabel_, zoomInButton, fitButton}), divider(), tagGroup})
        bar->addWidget(v, 0, Qt::AlignVCenter);
    // The one item with a stretch: it takes the spare width and pushes the last group to the right
    // edge.
    bar->addWidget(BarItems::spacer(), 1);
    bar->addWidget(row(6, {filmButton, infoButton, copy, move}), 0, Qt::AlignVCenter);
    showTagColours();
}

// Meant to be called once, as a second call would connect everything again. Qt runs slots in the
// order they were connected, so views connected earlier have already taken in a change when
// showPhoto reads the zoom text. `full` is kept as a plain pointer and has to stay alive as long
// as showPhoto can run.
void FullViewBar::follow(const FullView* full) {
    full_ = full;
    const BrowserState* state = &state_;
    for (auto signal : {&BrowserState::photosChanged, &BrowserState::currentChanged, &BrowserState::modeChanged,
                        &BrowserState::photosEdited})
        connect(state, signal, this, &FullViewBar::showPhoto);
    connect(full, &FullView::zoomChanged, this, &FullViewBar::showPhoto);
    connect(&Prefs::shared(), &Prefs::changed, this, &FullViewBar::showTagColours);
    // The connections report only later changes, so the present photo and zoom are read here.
    showPhoto();
}

FlatButton* FullViewBar::tagKey(int tag) const {
    return tag >= 1 && tag <= tagKeys_.size() ? tagKeys_[tag - 1] : nullptr;
}

void FullViewBar::showTagColours() {
    for (FlatButton* key : tagKeys_) {
        const int n = key->tag();
        key->setDot(Prefs::shared().tagColour(n));
        key->setToolTip(QString::number(n) + QStringLiteral(" · ") + Prefs::shared().tagName(n));
        key->setAccessibilityName(QStringLiteral("Tag ") + QString::number(n) + QStringLiteral(", ") +
                                  Prefs::shared().tagName(n));
    }
    // Run from the constructor too, when full_ is still null; showPhoto then writes "Fill".
    showPhoto();
}

void FullViewBar::showPhoto() {
    const PhotoRef photo = state_.currentPhoto();
    // -1 equals no key's tag, so all keys go off without a photo. An untagged photo does the same
    // with 0, as the keys run from 1 to 9.
    const int tag = photo ? photo->tag : -1;
    for (FlatButton* key : tagKeys_) key->setOn(key->tag() == tag);
    zoomLabel_->setText(full_ ? full_->zoomText() : QStringLiteral("Fill"));
}
