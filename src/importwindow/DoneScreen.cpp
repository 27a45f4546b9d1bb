#include "importwindow/DoneScreen.h"
#include "controls/FlatButton.h"
#include "import/ImportReceipt.h"
#include "importwindow/ImportWindowController.h"
#include "importwindow/ScreenParts.h"
#include "importwindow/SignalColours.h"
#include "library/Palette.h"
#include <QHBoxLayout>
#include <QLabel>

using ScreenParts::label;

DoneScreen::DoneScreen(ImportWindowController& controller) : c_(controller) {
    const ImportPlan& plan = *c_.importedPlan();
    const ImportEngine::Result& result = *c_.result();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 40, 40, 24);
    column->setSpacing(14);
    column->addWidget(label(headline(), 22, c_.allSafe() ? SignalColours::okGreen() : Theme::text(), QFont::DemiBold));
    if (result.halted) column->addWidget(label(*result.halted, 13.5, Theme::text2(), QFont::Normal, true));

    QStringList lines;
    lines << QStringLiteral("Copied and checked: %1 of %2").arg(result.copied.size()).arg(c_.rows().size());
    for (const auto& [file, reason] : ImportReceipt::notCopied(plan, result))
        lines << plan.files[std::size_t(file)].name() + QStringLiteral(": ") + reason;
    if (lines.size() > 12) lines = lines.mid(0, 11) << QStringLiteral("…and more, listed in the receipt");
    for (const QString& line : lines) column->addWidget(label(line, 13, Theme::text2(), QFont::Normal, true));
    for (const QString& receipt : c_.receipts()) column->addWidget(label(QStringLiteral("Receipt: ") + receipt, 12, Theme::text3(), QFont::Normal, true));
    if (c_.receipts().isEmpty()) column->addWidget(label(QStringLiteral("No receipt could be saved."), 12, SignalColours::badRed()));
    eject_ = label(QString(), 13, Theme::text2(), QFont::Normal, true);
    column->addWidget(eject_);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    if (!plan.targets.empty()) {
        auto* open = new FlatButton(QStringLiteral("Open in Quillmoor"), c_.allSafe() ? FlatButton::Style::primary : FlatButton::Style::normal);
        open->setFixedHeight(34);
        connect(open, &FlatButton::clicked, this, [this] { c_.openImported(); });
        buttons->addWidget(open);
    }
    if (!c_.allSafe()) {
        auto* again = new FlatButton(QStringLiteral("Try Again"), FlatButton::Style::primary);
        again->setFixedHeight(34);
        connect(again, &FlatButton::clicked, this, [this] { c_.tryAgain(); });
        buttons->addWidget(again);
    }
    column->addLayout(buttons);
    refreshEject();
}

QString DoneScreen::headline() const {
    const ImportEngine::Result& result = *c_.result();
    const auto n = c_.rows().size(), copied = result.copied.size();
    if (c_.allSafe()) return n == 1 ? QStringLiteral("The photo is safe.") : QStringLiteral("All %1 photos are safe.").arg(n);
    if (result.stopped) return QStringLiteral("Stopped. %1 of %2 photos are safe.").arg(copied).arg(n);
    if (result.halted) return QStringLiteral("The import stopped before it finished. %1 of %2 photos are safe.").arg(copied).arg(n);
    if (!result.failed.empty())
        return QStringLiteral("%1 %2 couldn’t be copied.").arg(result.failed.size()).arg(result.failed.size() == 1 ? QStringLiteral("photo") : QStringLiteral("photos"));
    return QStringLiteral("Some files on the card couldn’t be read.");
}

void DoneScreen::refreshEject() {
    if (c_.ejecting()) eject_->setText(QStringLiteral("Ejecting the card…"));
    else eject_->setText(c_.ejectNote().value_or(QString()));
    eject_->setVisible(!eject_->text().isEmpty());
}
