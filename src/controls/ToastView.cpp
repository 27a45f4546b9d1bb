/*
 * Shows a short message in a rounded pill that fades in, holds for a reading time and fades out.
 * `showMessage` sizes the pill, starts the fade and arms `hideWork_`; when that timer fires,
 * `fadeTo` runs the opacity down, and the end of that fade hides the widget. All fades share one
 * animation, so a new one replaces the one before.
 */
#include "controls/ToastView.h"
#include "controls/UiFont.h"
#include "library/Palette.h"
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>
#include <algorithm>

namespace {
constexpr int sideMargin = 18;     // left and right of the text
constexpr int lineHeight = 34;     // the pill of one line
constexpr int wrappedMargin = 8;   // above and below wrapped lines
constexpr int msPerCharacter = 60; // reading time, a little slower than a practised reader
constexpr int longestHoldMs = 12'000;
}  // namespace

ToastView::ToastView(QWidget* parent)
    : QWidget(parent), label_(new QLabel(this)), opacity_(new QGraphicsOpacityEffect(this)),
      fade_(new QPropertyAnimation(opacity_, "opacity", this)), hideWork_(new QTimer(this)) {
    label_->setFont(UiFont::font(13, QFont::DemiBold));
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, Theme::bg());
    label_->setPalette(pal);
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    resize(sideMargin * 2, lineHeight);
    opacity_->setOpacity(0);
    setGraphicsEffect(opacity_);
    // Clicks pass through to whatever lies under the message.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    hideWork_->setSingleShot(true);
    connect(hideWork_, &QTimer::timeout, this, [this] { fadeTo(0, 400); });
    // Hidden once a fade out has run its course; a new message stops the fade first.
    connect(fade_, &QPropertyAnimation::finished, this, [this] {
        // A finished fade in also arrives here, and its end value of 1 leaves the widget shown.
        if (fade_->endValue().toDouble() == 0) hide();
    });
}

QString ToastView::text() const { return label_->text(); }

// Turns false as soon as the hold ends, while the message is still fading out.
bool ToastView::isShowing() const { return isVisible() && hideWork_->isActive(); }

// 100 characters give 6,000 ms; 250 would give 15,000 and are cut to 12,000. Short texts get
// `holdMs`.
int ToastView::holdFor(const QString& text) {
    return std::clamp(int(text.size()) * msPerCharacter, holdMs, longestHoldMs);
}

QSize ToastView::sizeFor(int maxWidth) const {
    const int room = std::max(1, maxWidth - sideMargin * 2);
    // The extra point leaves slack, so a text that just fits does not wrap. An advance of 100
    // gives a pill 137 wide.
    const int oneLine = QFontMetrics(label_->font()).horizontalAdvance(label_->text()) + 1;
    if (oneLine <= room) return {std::min(maxWidth, oneLine + sideMargin * 2), lineHeight};
    const int lines = label_->heightForWidth(room);
    return {maxWidth, std::max(lineHeight, lines + wrappedMargin * 2)};
}

void ToastView::showMessage(const QString& text) {
    // The text comes first, because `sizeFor` measures the label.
    label_->setText(text);
    resize(sizeFor(QWIDGETSIZE_MAX));
    show();
    raise();
    // Stops the previous message's timer, which could otherwise end this one early.
    hideWork_->stop();
    fadeTo(1, 150);
    hideWork_->start(holdFor(text));
}

void ToastView::resizeEvent(QResizeEvent*) {
    const int width = std::max(0, this->width() - sideMargin * 2);
    const int textHeight = std::min(height(), label_->heightForWidth(width));
    label_->setGeometry(sideMargin, (height() - textHeight) / 2, width, textHeight);
}

void ToastView::fadeTo(double opacity, int ms) {
    // stop() does not emit finished: an interrupted fade out never hides a new message.
    fade_->stop();
    fade_->setDuration(ms);
    // Starts from the present opacity, so a message shown halfway through a fade out brightens
    // without a jump.
    fade_->setStartValue(opacity_->opacity());
    fade_->setEndValue(opacity);
    fade_->start();
}

void ToastView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // 17 is half of `lineHeight`, so a one-line pill has fully round ends.
    path.addRoundedRect(QRectF(rect()), 17, 17);
    p.fillPath(path, Theme::text());
}
