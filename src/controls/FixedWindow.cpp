/*
 * Makes titled windows and gives them a fixed, centred place on the primary screen. make() leaves
 * the size open, so fitAndCentre() belongs after the layout is filled, and again when its height
 * changes.
 */
#include "controls/FixedWindow.h"
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace FixedWindow {
std::unique_ptr<QWidget> make(const QString& title) {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                         Qt::WindowCloseButtonHint);
    window->setWindowTitle(title);
    return window;
}

void fitAndCentre(QWidget* window, int width) {
    QLayout* layout = window->layout();
    // Wrapped text needs more height at a smaller width, so such a layout is asked for this very
    // width.
    const int height = !layout ? window->sizeHint().height()
                       : layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                      : layout->totalSizeHint().height();
    // Sized before the move, which centres by the window's own rect.
    window->setFixedSize(width, height);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}
}  // namespace FixedWindow
