/*
 * Builds the screen of a running import once, in the constructor, and from then on changes its
 * texts, its bar and the ledger's rows in place. Changes come in as signals of the state, and the
 * slots read the new values from the state itself; only reload takes its file number from the
 * signal. The state is held by reference, so it must outlive the screen. It must also hold an
 * imported plan before the screen is made, since the constructor's own call of showProgress reads
 * that plan's targets. Stop runs the other way: a click is passed on as stopAsked, and the button
 * changes only once the state says it is stopping.
 */
#include "importwindow/ImportingScreen.h"
#include "controls/BarView.h"
#include "controls/FillView.h"
#include "controls/FlatButton.h"
#include "controls/OneLineLabel.h"
#include "controls/OverlayScrollBar.h"
#include "controls/Symbols.h"
#include "importwindow/ImportWindowState.h"
#include "importwindow/LedgerTable.h"
#include "importwindow/ProgressLine.h"
#include "importwindow/ScreenParts.h"
#include "importwindow/SignalColours.h"
#include "library/Palette.h"
#include <QHBoxLayout>

using ScreenParts::oneLine;

namespace {
// A counter: its number above its caption, both right-aligned.
QLayout* counter(OneLineLabel* value, const QString& caption) {
    // Made without a parent: addLayout in the constructor takes the layout over, and the two
    // labels get their parent widget once the whole tree of layouts belongs to the screen.
    auto* v = new QVBoxLayout;
    v->setSpacing(2);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    OneLineLabel* under = oneLine(caption, 12, Theme::text3());
    under->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label's own alignment places the words inside it; the alignment given here places the
    // label in the column, so a short number still ends flush with a wider caption.
    v->addWidget(value, 0, Qt::AlignRight);
    v->addWidget(under, 0, Qt::AlignRight);
    return v;
}

// The promise is made only while something holds the computer awake.
QString awakeLine(bool held) {
    return held ? QStringLiteral("Your computer stays awake until it’s finished.")
                : QStringLiteral("Your computer may sleep before it’s finished.");
}
}  // namespace

ImportingScreen::ImportingScreen(const ImportWindowState& state) : state_(state) {
    // Counted once: no slot touches the title again, so it keeps the number of rows there were
    // when the screen was made. One row gives "Importing 1 photo", 12 give "Importing 12 photos".
    const auto n = state_.rows().size();
    title_ = oneLine(QStringLiteral("Importing %1 %2").arg(n).arg(n == 1 ? QStringLiteral("photo") : QStringLiteral("photos")),
                     22, Theme::text(), QFont::DemiBold);
    sub_ = oneLine(QString(), 13, Theme::text3());
    sub_->setShrinkable(true);
    copied_ = oneLine(QStringLiteral("0"), 22, Theme::text(), QFont::DemiBold);
    checked_ = oneLine(QStringLiteral("0"), 22, Theme::text(), QFont::DemiBold);
    problems_ = oneLine(QStringLiteral("0"), 22, Theme::text(), QFont::DemiBold);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    titles->addWidget(title_);
    titles->addWidget(sub_);
    auto* counters = new QHBoxLayout;
    counters->setSpacing(26);
    counters->addLayout(counter(copied_, QStringLiteral("copied")));
    counters->addLayout(counter(checked_, QStringLiteral("checked")));
    counters->addLayout(counter(problems_, QStringLiteral("problems")));
    auto* header = new QHBoxLayout;
    header->setSpacing(20);
    // The titles take the spare width, which keeps the counters at the right edge.
    header->addLayout(titles, 1);
    header->addLayout(counters);

    overall_ = new ProgressLine(8);
    ledger_ = new LedgerTable(state_);
    new OverlayScrollBar(ledger_);
    // The ledger sits in a rounded frame; the margins keep its corners inside the curve.
    auto* frame = new FillView(Theme::cell(), 12, Theme::line());
    auto* inFrame = new QVBoxLayout(frame);
    inFrame->setContentsMargins(1, 4, 1, 6);
    inFrame->addWidget(ledger_);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(40, 28, 40, 24);
    body->setSpacing(20);
    body->addLayout(header);
    body->addWidget(overall_);
    // Of the three parts only the ledger's frame stretches, so a taller window shows more rows.
    body->addWidget(frame, 1);

    auto* bar = new BarView(Theme::sidebar());
    bar->topLine = true;
    bar->bottomLine = false;
    bar->setFixedHeight(64);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(40, 0, 40, 0);
    barRow->setSpacing(10);
    barRow->addWidget(new SymbolView(QStringLiteral("moon"), 13, Theme::text3()));
    awake_ = oneLine(awakeLine(state_.keepingAwake()), 13, Theme::text3());
    barRow->addWidget(awake_);
    barRow->addStretch(1);
    stop_ = new FlatButton(QStringLiteral("Stop after this photo"));
    stop_->setFixedHeight(32);
    connect(stop_, &FlatButton::clicked, this, &ImportingScreen::stopAsked);
    barRow->addWidget(stop_);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addLayout(body, 1);
    root->addWidget(bar);
    // Filled by hand before the connections are made: the labels start with "0" or nothing, and
    // the state's next signal may be some way off.
    showProgress();
    showCounts();

    connect(&state_, &ImportWindowState::fileChanged, this, &ImportingScreen::reload);
    connect(&state_, &ImportWindowState::currentFileChanged, this, &ImportingScreen::scrollToCurrent);
    connect(&state_, &ImportWindowState::countsChanged, this, &ImportingScreen::showCounts);
    connect(&state_, &ImportWindowState::bytesChanged, this, &ImportingScreen::showProgress);
    connect(&state_, &ImportWindowState::stoppingChanged, this, &ImportingScreen::showStopping);
    // Naming this as the context ends the connection with the screen, so the lambda cannot run on
    // a screen that is gone.
    connect(&state_, &ImportWindowState::keepingAwakeChanged, this,
            [this] { awake_->setText(awakeLine(state_.keepingAwake())); });
}

// The signal carries a file's number, not its row; rowOf turns one into the other, and a negative
// answer means there is no row to draw again.
void ImportingScreen::reload(int file) {
    if (const int row = state_.rowOf(file); row >= 0) ledger_->ledger()->reload(row);
}

void ImportingScreen::scrollToCurrent() {
    // With no current file the ledger stays where it was scrolled.
    if (!state_.currentFile()) return;
    if (const int row = state_.rowOf(*state_.currentFile()); row >= 0) ledger_->follow(row);
}

void ImportingScreen::showCounts() {
    const ImportProgress::Counts& counts = state_.counts();
    copied_->setText(QString::number(counts.copied));
    checked_->setText(QString::number(counts.checked));
    problems_->setText(QString::number(counts.problems));
    QPalette pal = problems_->palette();
    // Set for both cases, so the number would lose its red again if the count went back to 0.
    pal.setColor(QPalette::WindowText, counts.problems > 0 ? SignalColours::badRed() : Theme::text());
    problems_->setPalette(pal);
}

void ImportingScreen::showProgress() {
    overall_->setFraction(state_.fraction());
    // The present time is read at each call and no timer runs here, so the words about time move
    // on only when bytes or stopping change.
    sub_->setText(ImportProgress::progressText(state_.started(), QDateTime::currentDateTime(), state_.bytesDone(),
                                               state_.bytesTotal(), state_.stopping(),
                                               int(state_.importedPlan()->targets.size())));
}

void ImportingScreen::showStopping() {
    // Goes one way: once the state is stopping the button is switched off, and nothing in this
    // class switches it on again.
    if (!state_.stopping()) return;
    stop_->setLabel(QStringLiteral("Stopping…"));
    stop_->setEnabled(false);
    // The line under the title depends on stopping too, so it is renewed now instead of at the
    // next change of bytes.
    showProgress();
}

QString ImportingScreen::subText() const { return sub_->text(); }
QString ImportingScreen::awakeText() const { return awake_->text(); }
