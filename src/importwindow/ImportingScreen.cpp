#include "importwindow/ImportingScreen.h"
#include "controls/FillView.h"
#include "controls/FlatButton.h"
#include "importwindow/ImportWindowController.h"
#include "importwindow/ScreenParts.h"
#include "library/ByteCount.h"
#include "library/Palette.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <algorithm>
#include <cmath>

using ScreenParts::label;

ImportingScreen::ImportingScreen(ImportWindowController& controller) : c_(controller) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 26, 40, 0);
    column->setSpacing(14);
    const auto n = c_.rows().size();
    title_ = label(QStringLiteral("Importing %1 %2").arg(n).arg(n == 1 ? QStringLiteral("photo") : QStringLiteral("photos")),
                   22, Theme::text(), QFont::DemiBold);
    sub_ = label(QString(), 13, Theme::text3());
    counts_ = label(QString(), 15, Theme::text(), QFont::DemiBold);
    overall_ = new QProgressBar;
    overall_->setRange(0, 1000);
    overall_->setTextVisible(false);
    overall_->setFixedHeight(8);
    column->addWidget(title_);
    column->addWidget(sub_);
    column->addWidget(counts_);
    column->addWidget(overall_);

    ledger_ = new QListWidget;
    ledger_->setSelectionMode(QAbstractItemView::NoSelection);
    ledger_->setFocusPolicy(Qt::NoFocus);
    for (int i : c_.rows()) {
        ledger_->addItem(QString());
        reload(i);
    }
    column->addWidget(ledger_, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 12, 0, 18);
    bottom->addWidget(label(QStringLiteral("Your computer stays awake until it’s finished."), 12.5, Theme::text3()));
    bottom->addStretch(1);
    stop_ = new FlatButton(QStringLiteral("Stop after this photo"));
    stop_->setFixedHeight(32);
    connect(stop_, &FlatButton::clicked, this, [this] { c_.stopImport(); });
    bottom->addWidget(stop_);
    column->addLayout(bottom);
    updateProgress();
}

QString ImportingScreen::lineText(int file) const {
    const ImportPlan& plan = *c_.importedPlan();
    const SourceFile& f = plan.files[std::size_t(file)];
    QString status;
    const auto it = c_.ledger().find(file);
    if (it == c_.ledger().end()) status = QStringLiteral("waiting");
    else if (it->second.failure) status = *it->second.failure;
    else if (it->second.done) status = QStringLiteral("✓ copied and checked");
    else if (it->second.writing >= 1) status = QStringLiteral("checking");
    else status = QStringLiteral("copying %1 %").arg(std::lround(it->second.writing * 100));
    return f.name() + QStringLiteral("  ·  ") + ByteCount::file(f.size) + QStringLiteral("  ·  ") + status;
}

void ImportingScreen::reload(int file) {
    const auto& rows = c_.rows();
    const auto at = std::lower_bound(rows.begin(), rows.end(), file);
    if (at == rows.end() || *at != file) return;
    ledger_->item(int(at - rows.begin()))->setText(lineText(file));
}

void ImportingScreen::scrollTo(int file) {
    const auto& rows = c_.rows();
    const auto at = std::lower_bound(rows.begin(), rows.end(), file);
    if (at == rows.end() || *at != file) return;
    const int r = int(at - rows.begin());
    ledger_->scrollToItem(ledger_->item(std::min(r + 4, ledger_->count() - 1)));
    ledger_->scrollToItem(ledger_->item(std::max(r - 2, 0)));
}

void ImportingScreen::refreshCounts(const ImportProgress::Counts& counts) {
    counts_->setText(QStringLiteral("%1 copied   %2 checked   %3 problems").arg(counts.copied).arg(counts.checked).arg(counts.problems));
}

void ImportingScreen::updateProgress() {
    const double fraction = c_.bytesTotal() < 1 ? 1.0 : double(c_.bytesDone()) / double(c_.bytesTotal());
    overall_->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000)));
    sub_->setText(ImportProgress::progressText(c_.started(), QDateTime::currentDateTime(), c_.bytesDone(),
                                               c_.bytesTotal(), c_.stopRequested(),
                                               int(c_.importedPlan()->targets.size())));
}

void ImportingScreen::markStopping() {
    stop_->setLabel(QStringLiteral("Stopping…"));
    stop_->setEnabled(false);
    updateProgress();
}
