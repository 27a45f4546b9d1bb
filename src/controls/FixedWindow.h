#pragma once
#include <QString>
#include <memory>

class QWidget;

// The small windows beside the browser (Settings, the feedback form): titled and closable,
// neither resizable nor minimisable, and only hidden when closed. Main thread only.
namespace FixedWindow {
std::unique_ptr<QWidget> make(const QString& title);
// Fixes the window at `width`, as tall as its layout needs at that width, centred on the screen.
void fitAndCentre(QWidget* window, int width);
}  // namespace FixedWindow
