/*
 * Draws a button by hand from a few state fields. The setters store a value and ask for a repaint;
 * those that can change the width also call updateGeometry(), because sizeHint() measures label
 * and dot. At paint time look() turns the state into three colours and paintEvent() draws with
 * them. With a QAction attached, clicks go to the action and its changed signal brings the enabled
 * and on states back, so a click never flips isOn_ directly.
 */
#include "controls/FlatButton.h"
#include "controls/UiFont.h"
#include "library/Palette.h"
#include <QAction>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr int buttonHeight = 28;
constexpr int dotSize = 10;
QColor withAlpha(QColor c, double alpha) {
    // Scales the alpha the colour already has: 0.5 times 0.4 gives 0.2.
    c.setAlphaF(c.alphaF() * alpha);
    return c;
}
}  // namespace

FlatButton::FlatButton(const QString& label, Style style, QWidget* parent)
    : QAbstractButton(parent), style_(style), label_(label) {
    // A click must not take the keyboard focus from the view or field in use.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateAccessibleName();
}

void FlatButton::setLabel(const QString& label) {
    label_ = label;
    updateGeometry();
    update();
    updateAccessibleName();
}

void FlatButton::setDot(std::optional<QColor> dot) {
    dot_ = dot;
    updateGeometry();
    update();
}

void FlatButton::setOn(bool on) {
    isOn_ = on;
    // The on state is kept apart from QAbstractButton's checked state, so assistive tools learn of
    // it through this description.
    setAccessibleDescription(on ? QStringLiteral("on") : QStringLiteral("off"));
    update();
}

void FlatButton::setOpacity(double opacity) {
    if (opacity_ == opacity) return;
    opacity_ = opacity;
    update();
}

void FlatButton::setAccessibilityName(std::optional<QString> name) {
    accessibilityName_ = std::move(name);
    updateAccessibleName();
}

void FlatButton::updateAccessibleName() { setAccessibleName(accessibilityName_.value_or(label_)); }

void FlatButton::setAction(QAction* action, bool showsChecked) {
    // Without this a click would still trigger the former action too. action_ is a QPointer, so it
    // is null here if that action has been destroyed, and Qt has then dropped the connections
    // itself.
    if (action_) {
        disconnect(action_, nullptr, this, nullptr);
        disconnect(this, &QAbstractButton::clicked, action_, &QAction::trigger);
    }
    action_ = action;
    // Detaching leaves the button with the enabled and on states it last had.
    if (!action) return;
    connect(this, &QAbstractButton::clicked, action, &QAction::trigger);
    auto follow = [this, action, showsChecked] {
        setEnabled(action->isEnabled());
        if (showsChecked && action->isCheckable()) setOn(action->isChecked());
    };
    connect(action, &QAction::changed, this, follow);
    // The signal tells only of later changes, so the present state is copied once by hand.
    follow();
}

QFont FlatButton::labelFont() const {
    return UiFont::font(12.5, style_ == Style::primary ? QFont::DemiBold : QFont::Normal);
}

int FlatButton::dotSpace() const {
    if (!dot_) return 0;
    // The gap of 6 separates dot and text; a dot alone needs none.
    return label_.isEmpty() ? dotSize : dotSize + 6;
}

QSize FlatButton::sizeHint() const {
    if (style_ == Style::square) return {buttonHeight, buttonHeight};
    const int text = label_.isEmpty()
                         ? 0
                         : int(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(label_)));
    const int margins = style_ == Style::chip ? 18 : 22;
    // A chip with a 40-pixel label and a dot is 40 + 16 + 18 = 74 wide. A normal button with
    // neither comes to 22 and is widened to 28, so it is never narrower than high.
    return {std::max(buttonHeight, text + dotSpace() + margins), buttonHeight};
}

FlatButton::Look FlatButton::look() const {
    Look l;
    // The order matters: a primary button looks the same on or off, and an on button with a dot
    // takes the dot's colour before the plain on look is considered.
    if (style_ == Style::primary) {
        l = {Theme::text(), Theme::text(), Theme::bg()};
    } else if (isOn_ && dot_) {
        l = {withAlpha(*dot_, 0.22), *dot_, Theme::text()};
    } else if (isOn_) {
        l = {Theme::text(), Theme::text(), Theme::bg()};
    } else {
        const bool chip = style_ == Style::chip;
        l.fill = hover_ ? QColor(255, 255, 255, qRound(0.06 * 255)) : QColor(Qt::transparent);
        l.stroke = chip ? Theme::chipLine() : Theme::control();
        l.text = chip ? Theme::text3() : Theme::text();
    }
    // Only the text fades when disabled; fill, edge and dot keep their colours.
    if (!isEnabled()) l.text = withAlpha(l.text, 0.4);
    return l;
}

void FlatButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = style_ == Style::chip ? shape.height() / 2 : 6;
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    const Look l = look();
    p.fillPath(path, l.fill);
    p.setPen(QPen(l.stroke, 1));
    p.drawPath(path);
    // The pressed veil goes over the fill but under dot and label, which stay at full strength.
    if (isDown()) p.fillPath(path, QColor(255, 255, 255, qRound(0.1 * 255)));

    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const double labelWidth = label_.isEmpty() ? 0 : metrics.horizontalAdvance(label_);
    // Dot and label are centred as one group: 56 pixels of content in a width of 74 start at x =
    // 9.
    double x = (width() - (labelWidth + dotSpace())) / 2;
    if (dot_) {
        p.setPen(Qt::NoPen);
        p.setBrush(*dot_);
        p.drawEllipse(QRectF(x, (rect().height() - dotSize) / 2.0, dotSize, dotSize));
        x += dotSpace();
    }
    if (!label_.isEmpty()) {
        p.setFont(font);
        p.setPen(l.text);
        const double top = (rect().height() - metrics.height()) / 2;
        // drawText() places the baseline at this point, so the ascent is added to the top of the
        // line.
        p.drawText(QPointF(x, top + metrics.ascent()), label_);
    }
}

void FlatButton::enterEvent(QEnterEvent* e) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void FlatButton::leaveEvent(QEvent* e) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}
