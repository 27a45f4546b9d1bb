/*
 * Shows the progress of a copy or move and passes on the wish to stop it. The Cancel button,
 * Escape and the window's close request all end in cancel, which calls onCancel and leaves the
 * sheet open. showProgress may be called repeatedly and replaces the status text each time, until
 * showQuitting fixes that text, disables the button and turns cancel into a no-op.
 */
#include "browser/TransferSheet.h"
#include "controls/OneLineLabel.h"
#include "controls/UiFont.h"
#include "library/Palette.h"
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

TransferSheet::TransferSheet(const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      status_(new OneLineLabel(QStringLiteral("Preparing…"), 13, Theme::text())),
      bar_(new QProgressBar),
      cancel_(new QPushButton(QStringLiteral("Cancel"))) {
    setWindowTitle(title);
    setFixedSize(440, 130);
    auto* heading = new OneLineLabel(title, 14, Theme::text());
    heading->setFont(UiFont::font(14, QFont::DemiBold));
    heading->setShrinkable(true);
    status_->setShrinkable(true);
    // A range of 0 to 0 would make Qt show a busy indicator; 0 to 1 gives an empty bar until the
    // first report.
    bar_->setRange(0, 1);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(12);
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &TransferSheet::cancel);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(0);
    column->addWidget(heading);
    column->addSpacing(8);
    column->addWidget(status_);
    column->addSpacing(10);
    column->addWidget(bar_);
    column->addSpacing(10);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    column->addLayout(buttons);
    column->addStretch(1);
}

void TransferSheet::showProgress(int done, int total, const QString& name) {
    bar_->setMaximum(std::max(total, 1));  // an empty job never divides by zero
    // The maximum is set first because the clamp reads it back: 7 done of 5 shows as 5.
    bar_->setValue(std::clamp(done, 0, bar_->maximum()));
    if (quitting_) return;
    status_->setText(QString::number(done) + QStringLiteral(" of ") + QString::number(total) +
                     QStringLiteral("  ·  ") + name);
}

void TransferSheet::cancel() {
    if (quitting_) return;
    status_->setText(QStringLiteral("Stopping after this file…"));
    if (onCancel) onCancel();
}

void TransferSheet::showQuitting() {
    quitting_ = true;
    status_->setText(QStringLiteral("Quitting after this file…"));
    cancel_->setEnabled(false);
}

QString TransferSheet::status() const { return status_->text(); }

// Escape: as Cancel. The sheet stays until the job has ended.
void TransferSheet::reject() { cancel(); }

void TransferSheet::closeEvent(QCloseEvent* event) {
    event->ignore();
    cancel();
}
