#include "importwindow/ImportingScreen.h"
#include "controls/BarView.h"
#include "controls/FillView.h"
#include "controls/FlatButton.h"
#include "controls/OneLineLabel.h"
#include "controls/OverlayScrollBar.h"
#include "controls/Symbols.h"
#include "importwindow/ImportWindowController.h"
#include "importwindow/LedgerTable.h"
#include "importwindow/ProgressLine.h"
#include "importwindow/ScreenParts.h"
#include "importwindow/SignalColours.h"
#include "library/Palette.h"
#include <QHBoxLayout>
#include <algorithm>

using ScreenParts::oneLine;

namespace {
// A counter: its number above its caption, both right-aligned.
QLayout* counter(OneLineLabel* value, const QString& caption) {
    auto* v = new QVBoxLayout;
    v->setSpacing(2);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    OneLineLabel* under = oneLine(caption, 12, Theme::text3());
    under->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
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

ImportingScreen::ImportingScreen(ImportWindowController& controller) : c_(controller) {
    const auto n = c_.rows().size();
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
    header->addLayout(titles, 1);
    header->addLayout(counters);

    overall_ = new ProgressLine(8);
    ledger_ = new LedgerTable(c_);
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
    body->addWidget(frame, 1);

    auto* bar = new BarView(Theme::sidebar());
    bar->topLine = true;
    bar->bottomLine = false;
    bar->setFixedHeight(64);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(40, 0, 40, 0);
    barRow->setSpacing(10);
    barRow->addWidget(new SymbolView(QStringLiteral("moon"), 13, Theme::text3()));
    awake_ = oneLine(awakeLine(c_.keepingAwake()), 13, Theme::text3());
    barRow->addWidget(awake_);
    connect(&c_, &ImportWindowController::keepingAwakeChanged, this,
            [this](bool held) { awake_->setText(awakeLine(held)); });
    barRow->addStretch(1);
    stop_ = new FlatButton(QStringLiteral("Stop after this photo"));
    stop_->setFixedHeight(32);
    connect(stop_, &FlatButton::clicked, this, [this] { c_.stopImport(); });
    barRow->addWidget(stop_);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addLayout(body, 1);
    root->addWidget(bar);
    updateProgress();
}

int ImportingScreen::rowOf(int file) const {
    const auto& rows = c_.rows();
    const auto at = std::lower_bound(rows.begin(), rows.end(), file);
    return at == rows.end() || *at != file ? -1 : int(at - rows.begin());
}

void ImportingScreen::reload(int file) {
    if (const int row = rowOf(file); row >= 0) ledger_->ledger()->reload(row);
}

void ImportingScreen::scrollTo(int file) {
    if (const int row = rowOf(file); row >= 0) ledger_->follow(row);
}

void ImportingScreen::refreshCounts(const ImportProgress::Counts& counts) {
    copied_->setText(QString::number(counts.copied));
    checked_->setText(QString::number(counts.checked));
    problems_->setText(QString::number(counts.problems));
    QPalette pal = problems_->palette();
    pal.setColor(QPalette::WindowText, counts.problems > 0 ? SignalColours::badRed() : Theme::text());
    problems_->setPalette(pal);
}

void ImportingScreen::updateProgress() {
    overall_->setFraction(c_.bytesTotal() < 1 ? 1.0 : double(c_.bytesDone()) / double(c_.bytesTotal()));
    sub_->setText(ImportProgress::progressText(c_.started(), QDateTime::currentDateTime(), c_.bytesDone(),
                                               c_.bytesTotal(), c_.stopRequested(),
                                               int(c_.importedPlan()->targets.size())));
}

void ImportingScreen::markStopping() {
    stop_->setLabel(QStringLiteral("Stopping…"));
    stop_->setEnabled(false);
    updateProgress();
}

QString ImportingScreen::subText() const { return sub_->text(); }
QString ImportingScreen::awakeText() const { return awake_->text(); }
double ImportingScreen::overallFraction() const { return overall_->fraction(); }
