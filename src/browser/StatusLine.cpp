/*
 * Composes the two texts of the line below a browser from its state. follow() connects the
 * signals, and each of them, like a reported image load, leads to showState(), which writes both
 * labels afresh, so no text is patched in place. The state and the full view are read at that
 * moment and not owned, so both must outlive their use here.
 */
#include "browser/StatusLine.h"
#include "browser/BrowserState.h"
#include "browser/FullView.h"
#include "controls/OneLineLabel.h"
#include "library/Palette.h"
#include "library/Prefs.h"
#include <QBoxLayout>
#include <QDir>

namespace {
// With /home/ana as home, /home/ana/Pictures becomes ~/Pictures. The slash in the test keeps
// /home/anabel as it is.
QString abbreviateHome(const QString& path) {
    const QString home = QDir::homePath();
    if (path == home) return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
    return path;
}
}  // namespace

StatusLine::StatusLine(const BrowserState& state, QWidget* parent)
    : BarView(Theme::bar(), parent), state_(state) {
    topLine = true;
    bottomLine = false;
    setFixedHeight(26);
    auto* left = new OneLineLabel(QString(), 12, Theme::text3());
    left->setShrinkable(true);
    auto* right = new OneLineLabel(QString(), 12, Theme::quiet());
    right->setShrinkable(true);
    right->elideMode = Qt::ElideRight;
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    left_ = left;
    right_ = right;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 1, 14, 0);
    layout->setSpacing(20);
    layout->addWidget(left, 3);
    layout->addWidget(right, 2);
}

// Nothing is written here: the labels stay empty until the first signal or noteDecode(). The
// signals in the list need one common signature, as the loop variable has a single type.
void StatusLine::follow(const FullView* full) {
    full_ = full;
    const BrowserState* state = &state_;
    for (auto signal : {&BrowserState::folderChanged, &BrowserState::photosChanged, &BrowserState::currentChanged,
                        &BrowserState::selectionChanged, &BrowserState::modeChanged})
        connect(state, signal, this, &StatusLine::showState);
    connect(full, &FullView::zoomChanged, this, [this] {
        // The grid's text has no zoom figure, so a zoom change there needs no refresh.
        if (state_.mode() == ViewMode::full) showState();
    });
}

void StatusLine::noteDecode(double ms, const QString& what) {
    // Kept even while timings are switched off, so the figure can appear at the next refresh after
    // they are switched on.
    lastDecode_ = Decode{ms, what};
    showState();
}

QString StatusLine::leftText() const { return left_->text(); }
QString StatusLine::rightText() const { return right_->text(); }

void StatusLine::showState() {
    const PhotoRef photo = state_.currentPhoto();
    const auto& visible = state_.visible();
    QString path;
    // The current photo's path goes before the folder's; with neither, the path stays empty.
    if (photo)
        path = photo->path;
    else if (state_.folder())
        path = *state_.folder();
    path = abbreviateHome(path);
    const QString dot3 = QStringLiteral("   ·   ");
    if (state_.mode() == ViewMode::grid) {
        // The second number counts the visible photos, the third the whole folder. The path is
        // joined with + after the arg() calls, so a "%1" in a folder name is left alone.
        left_->setText(QStringLiteral("Selected %1 of %2").arg(state_.selection().size()).arg(visible.size()) + dot3 +
                       QString::number(state_.all().size()) + QStringLiteral(" in folder") + dot3 + path);
        right_->setText(QStringLiteral(
            "Double-click, Space or ↵ to open  ·  E edit  ·  + − thumbnail size  ·  1–9 tag"));
        return;
    }
    QString position = QStringLiteral("%1 of %2").arg(state_.current() + 1).arg(visible.size());
    if (state_.fullItems()) {
        // Positions count from 0: position 2 in a film of 5 reads "3 of 5 selected". A current
        // photo without a position reads as 1.
        const int n = state_.filmPosition(state_.current()).value_or(0) + 1;
        position = QStringLiteral("%1 of %2 selected").arg(n).arg(state_.film().size());
    }
    QString left;
    if (photo) {
        left = photo->name + dot3 + position;
        // A GIF or a video has no zoom figure.
        const QString zoom = full_ ? full_->zoomText() : QStringLiteral("Fill");
        if (!zoom.isEmpty()) left += dot3 + zoom;
    }
    // No decimals are kept: 41.6 is shown as "42 ms".
    if (Prefs::shared().showTimings() && lastDecode_)
        left += dot3 + lastDecode_->what + QLatin1Char(' ') + QString::number(lastDecode_->ms, 'f', 0) +
                QStringLiteral(" ms");
    left_->setText(left);
    right_->setText(
        QStringLiteral("Esc back  ·  ← →  ·  + − zoom  ·  Z fill  ·  E edit  ·  F filmstrip  ·  I info"));
}
