/*
 * Builds the screen for an import that has ended, once, in the constructor: outcome symbol, texts
 * and buttons on the left, the receipt card on the right. Both sides are filled from the state's
 * imported plan and result, which are dereferenced without a test, so both must be in the state
 * before the screen is made. Afterwards the headline and body alone change: ejectChanged runs
 * showTexts again, which writes into the two labels made at the start. Clicks leave as signals for
 * the owner to act on.
 */
#include "importwindow/DoneScreen.h"
#include "controls/FillView.h"
#include "controls/FlatButton.h"
#include "controls/OneLineLabel.h"
#include "controls/Symbols.h"
#include "importwindow/DoneOutcome.h"
#include "importwindow/DrivePaths.h"
#include "importwindow/ImportWindowState.h"
#include "importwindow/ScreenParts.h"
#include "importwindow/SignalColours.h"
#include "library/Palette.h"
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>

using ScreenParts::oneLine;
using ScreenParts::wrapping;

namespace {
// The receipt card's own colours: paper, whatever the window's theme.
namespace Paper {
const QColor bg(244, 241, 234), ink(28, 28, 30), muted(95, 93, 88), line(221, 215, 202), green(31, 157, 72),
    red(198, 40, 40);
}

// The widget is returned without a parent; the layout it is added to gives it one. The value has
// all the stretch, so it fills what the label leaves and ends at the card's right edge.
QWidget* receiptRow(const DoneOutcome::Row& row) {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(9);
    auto* h = new QHBoxLayout;
    h->setSpacing(12);
    OneLineLabel* label = oneLine(row.label, 14, Paper::muted);
    // Whatever is neither red nor green falls through to ink, so a colour added to the enum would
    // show as plain text until it is handled here.
    const QColor colour = row.colour == DoneOutcome::Row::red     ? Paper::red
                          : row.colour == DoneOutcome::Row::green ? Paper::green
                                                                  : Paper::ink;
    OneLineLabel* value = oneLine(row.value, 14, colour, QFont::DemiBold);
    value->setShrinkable(true);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(label);
    h->addWidget(value, 1);
    v->addLayout(h);
    v->addWidget(new FillView(Paper::line, 0));
    // Item 0 is the label and value layout, item 1 the line just added. Anything put before the
    // line would make this index point at the wrong item.
    v->itemAt(1)->widget()->setFixedHeight(1);
    return w;
}

// Returns a bare layout, which the caller must pass to addLayout so that its widgets get a parent.
// The symbol is aligned to the top to stay beside the first line when the text wraps.
QLayout* checkLine(const DoneOutcome::CheckLine& line) {
    auto* h = new QHBoxLayout;
    h->setSpacing(10);
    h->addWidget(new SymbolView(line.passed ? QStringLiteral("check-circle") : QStringLiteral("cross-circle"), 15,
                                line.passed ? Paper::green : Paper::red),
                 0, Qt::AlignTop);
    h->addWidget(wrapping(line.text, 13.5, Paper::ink, 330), 1);
    return h;
}

FlatButton* button(const QString& text, bool primary) {
    FlatButton* b = ScreenParts::fixedButton(text, primary);
    b->setFixedHeight(34);
    return b;
}
}  // namespace

DoneScreen::DoneScreen(const ImportWindowState& state) : state_(state) {
    const bool safe = state_.allSafe();
    auto* column = new QVBoxLayout;
    column->setSpacing(16);
    column->addWidget(new SymbolView(safe ? QStringLiteral("check-circle") : QStringLiteral("warning"), 40,
                                     safe ? SignalColours::okGreen() : SignalColours::warnAmber()));
    // Both labels start empty and are filled by showTexts at the end of the constructor, which
    // must not run before they exist.
    headline_ = wrapping(QString(), 28, Theme::text(), 380, QFont::DemiBold);
    body_ = wrapping(QString(), 15, Theme::text2(), 380);
    column->addWidget(headline_);
    column->addWidget(body_);
    column->addSpacing(10);  // 26 after the body in all
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    FlatButton* show = button(QStringLiteral("Show Receipt in File Manager"), false);
    connect(show, &FlatButton::clicked, this, &DoneScreen::receiptsAsked);
    // Try Again only where another try may copy more; otherwise the photos copied lead on.
    const bool again = !safe && DoneOutcome::tryAgainHelps(*state_.importedPlan(), *state_.result());
    // One button is primary at a time: Try Again when it is offered, otherwise this one.
    FlatButton* open = button(QStringLiteral("Open in Quillmoor"), !again);
    connect(open, &FlatButton::clicked, this, &DoneScreen::openAsked);
    buttons->addWidget(show);
    buttons->addWidget(open);
    if (again) {
        // Within this block the name means the button and hides the bool tested above.
        FlatButton* again = button(QStringLiteral("Try Again"), true);
        connect(again, &FlatButton::clicked, this, &DoneScreen::tryAgainAsked);
        buttons->addWidget(again);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    auto* left = new QWidget;
    left->setMinimumWidth(400);  // wider only when the buttons need it
    // Fixed both ways holds the column at its size hint, but no narrower than the minimum, so
    // spare room in the window does not stretch it.
    left->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    left->setLayout(column);
    column->setContentsMargins(0, 0, 0, 0);

    auto* side = new QHBoxLayout;
    side->setSpacing(56);
    side->addWidget(left, 0, Qt::AlignVCenter);
    side->addWidget(receiptPaper(), 0, Qt::AlignVCenter);
    // A grid of one cell, aligned to its centre, keeps the two columns together in the middle
    // however large the window grows.
    auto* root = new QGridLayout(this);
    root->addLayout(side, 0, 0, Qt::AlignCenter);
    showTexts();
    connect(&state_, &ImportWindowState::ejectChanged, this, &DoneScreen::showTexts);
}

// The card is drawn once from the plan and result as they stand now. The eject does not alter it:
// its news goes to the body and headline through showTexts.
QWidget* DoneScreen::receiptPaper() {
    const ImportPlan& plan = *state_.importedPlan();
    const ImportEngine::Result& result = *state_.result();
    auto* card = new FillView(Paper::bg, 6);
    card->setFixedWidth(420);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor(0, 0, 0, 128));
    shadow->setBlurRadius(30);
    shadow->setOffset(0, 20);
    // The card takes ownership of the effect. The shadow is black at 128 of 255, about half
    // opaque, and falls 20 below the card.
    card->setGraphicsEffect(shadow);

    auto* content = new QVBoxLayout(card);
    content->setContentsMargins(30, 28, 30, 28);
    content->setSpacing(8);
    content->addWidget(oneLine(QStringLiteral("Import receipt"), 22, Paper::ink, QFont::Bold));
    OneLineLabel* subtitle = oneLine(DoneOutcome::subtitle(plan, result), 12.5, Paper::muted);
    subtitle->setShrinkable(true);
    content->addWidget(subtitle);
    content->addSpacing(8);
    auto* rule = new FillView(Paper::ink, 0);
    rule->setFixedHeight(2);
    content->addWidget(rule);
    content->addSpacing(4);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(9);
    for (const auto& row : DoneOutcome::rows(plan, result, DrivePaths::driveNames(plan)))
        rows->addWidget(receiptRow(row));
    content->addLayout(rows);
    content->addSpacing(12);
    auto* checks = new QVBoxLayout;
    checks->setSpacing(9);
    // The number of receipts is read at this moment, so they must be in the state before the
    // screen is built.
    for (const auto& line : DoneOutcome::checkLines(plan, result, int(state_.receipts().size())))
        checks->addLayout(checkLine(line));
    content->addLayout(checks);
    return card;
}

// Works out both texts afresh at each call, so nothing is left over from an earlier stage of the
// eject. While the eject runs, its own words take the place of any note the state holds; once it
// is over, that note, if there is one, is used.
void DoneScreen::showTexts() {
    std::optional<QString> note = state_.ejectNote();
    if (state_.ejecting()) note = QStringLiteral("Ejecting the card…");
    const auto texts = DoneOutcome::texts(*state_.importedPlan(), *state_.result(), state_.allSafe(), note);
    headline_->setText(texts.headline);
    body_->setText(texts.body);
}

QString DoneScreen::headline() const { return headline_->text(); }
QString DoneScreen::body() const { return body_->text(); }
