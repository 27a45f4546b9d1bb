/*
 * Keeps one widget laid over another by watching events instead of using a layout, and makes two
 * small pieces of drawing in the theme's manner. Both pin functions go through attach, which sets
 * the parent, leaves a Pinner watching the two widgets and shows the view.
 */
#include "controls/Pin.h"
#include "library/Palette.h"
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {
// Keeps one child covering its parent as the parent resizes.
class Pinner : public QObject {
public:
    // Owned by the view, so it lives exactly as long as the view does and nobody needs to keep a
    // pointer to it.
    Pinner(QWidget* view, QWidget* to, bool loose) : QObject(view), view_(view), to_(to), loose_(loose) {
        to->installEventFilter(this);
        view->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        // A loose view's width also depends on its own minimum, which may have changed when its
        // layout asks to be redone.
        if ((watched == to_ && type == QEvent::Resize) ||
            (watched == view_ && loose_ && type == QEvent::LayoutRequest))
            apply();
        return false;
    }

private:
    void apply() {
        if (!view_ || !to_) return;
        int width = to_->width();
        // With a parent 300 wide and a minimum hint of 420 the view becomes 420 wide and runs 120
        // past the edge.
        if (loose_)
            width = std::max({width, view_->minimumSizeHint().width(), view_->minimumWidth()});
        view_->setGeometry(0, 0, width, to_->height());
    }
    QPointer<QWidget> view_;
    QPointer<QWidget> to_;
    bool loose_;
};

void attach(QWidget* view, QWidget* to, bool loose) {
    if (view->parentWidget() != to) view->setParent(to);
    new Pinner(view, to, loose);
    // Changing the parent hides a widget, so it has to be shown again.
    if (!to->isHidden()) view->show();
}
}  // namespace

void pin(QWidget* view, QWidget* to) { attach(view, to, false); }
void pinLoose(QWidget* view, QWidget* to) { attach(view, to, true); }

QWidget* divider() {
    auto* rule = new QWidget;
    rule->setFixedSize(1, 20);
    rule->setAutoFillBackground(true);
    QPalette pal = rule->palette();
    pal.setColor(QPalette::Window, Theme::line());
    rule->setPalette(pal);
    return rule;
}

QPixmap swatch(const QColor& color, double size) {
    // At ratio 2 a size of 12 gives 24 x 24 device pixels, still painted in 12 x 12 units.
    const double ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap image(int(std::ceil(size * ratio)), int(std::ceil(size * ratio)));
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    return image;
}
