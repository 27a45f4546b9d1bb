#include "automation/WindowPreviews.h"
#include "platform/WindowIdFile.h"
#include <QWidget>

namespace WindowPreviews {
void settingsShown(const QWidget& window) {
    WindowIdFile::write(QString::fromLatin1(WindowIdFile::settings), window.winId());
}

void feedbackShown(const QWidget& window) {
    WindowIdFile::write(QString::fromLatin1(WindowIdFile::feedback), window.winId());
}
}  // namespace WindowPreviews
