#include "controls/ToastView.h"
#include "controls/UiFont.h"
#include "library/Palette.h"
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

ToastView::ToastView(QWidget* parent)
    : QWidget(parent), label_(new QLabel(this)), opacity_(new QGraphicsOpacityEffect(this)),
      fade_(new QPropertyAnimation(opacity_, "opacity", this)), hideWork_(new QTimer(this)) {
    label_->setFont(UiFont::font(13, QFont::DemiBold));
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, Theme::bg());
    label_->setPalette(pal);
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 0, 18, 0);
    layout->addWidget(label_, 0, Qt::AlignVCenter);
    setFixedHeight(34);
    opacity_->setOpacity(0);
    setGraphicsEffect(opacity_);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    hideWork_->setSingleShot(true);
    connect(hideWork_, &QTimer::timeout, this, [this] { fadeTo(0, 400); });
    // Hidden once a fade out has run its course; a new message stops the fade first.
    connect(fade_, &QPropertyAnimation::finished, this, [this] {
        if (fade_->endValue().toDouble() == 0) hide();
    });
}

QString ToastView::text() const { return label_->text(); }

bool ToastView::isShowing() const { return isVisible() && hideWork_->isActive(); }

void ToastView::showMessage(const QString& text) {
    label_->setText(text);
    adjustSize();
    show();
    raise();
    hideWork_->stop();
    fadeTo(1, 150);
    hideWork_->start(holdMs);
}

void ToastView::fadeTo(double opacity, int ms) {
    // stop() does not emit finished: an interrupted fade out never hides a new message.
    fade_->stop();
    fade_->setDuration(ms);
    fade_->setStartValue(opacity_->opacity());
    fade_->setEndValue(opacity);
    fade_->start();
}

void ToastView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 17, 17);
    p.fillPath(path, Theme::text());
}
