#pragma once
#include <QString>

class QFileDialog;
class QLabel;
class QWidget;

// Qt's own file dialog lays itself out in a grid; these add full-width rows below it (the
// desktop's dialogs can carry neither). Main thread only.
namespace PanelRows {
// A line saying what the panel is for, shown as plain text; null when the dialog has no grid.
QLabel* addMessage(QFileDialog* panel, const QString& text);
void addWidget(QFileDialog* panel, QWidget* widget);
}  // namespace PanelRows
