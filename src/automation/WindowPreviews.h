#pragma once

class QWidget;

// "--settings-preview" and "--feedback-preview" show one window of the program alone. Once
// it is shown, its number goes to its window-number file (WindowIdFile) for the scripts
// that drive it.
namespace WindowPreviews {
void settingsShown(const QWidget& window);
void feedbackShown(const QWidget& window);
}  // namespace WindowPreviews
