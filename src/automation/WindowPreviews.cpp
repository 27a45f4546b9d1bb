/*
 * Records a preview window's native id in its own file; winId() creates the native window when
 * there is none.
 */
#include "automation/WindowPreviews.h"
#include "platform/WindowIdFile.h"
#include <QWidget>

namespace WindowPreviews {
void settingsShown(const QWidget& window) {
    WindowIdFile::writeOwn(WindowIdFile::settings, window.winId());
}

void feedbackShown(const QWidget& window) {
    WindowIdFile::writeOwn(WindowIdFile::feedback, window.winId());
}
}  // namespace WindowPreviews
