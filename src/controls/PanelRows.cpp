/*
 * Appends full-width rows below whatever a file dialog's grid already holds.
 */
#include "controls/PanelRows.h"
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace PanelRows {

void addWidget(QFileDialog* panel, QWidget* widget) {
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) grid->addWidget(widget, grid->rowCount(), 0, 1, -1);
}

QLabel* addMessage(QFileDialog* panel, const QString& text) {
    // Tested before the label is made: addWidget does nothing without a grid, and the label would
    // be left without a parent.
    if (!qobject_cast<QGridLayout*>(panel->layout())) return nullptr;
    auto* said = new QLabel(text);
    said->setTextFormat(Qt::PlainText);
    said->setWordWrap(true);
    addWidget(panel, said);
    return said;
}

}  // namespace PanelRows
