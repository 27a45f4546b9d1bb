#pragma once

class QFileDialog;
class QWidget;

// Gives Qt's own file panel the program's look: one list of names and dates, each column as
// wide as its text needs (size and kind say nothing about a folder), the program's symbols
// on folders, drives and tool buttons, the flat dark list, header and fields of the other
// windows, and room for long names. Main thread only.
namespace FilePanelLook {
void apply(QFileDialog* panel);
// Shows `places` where the panel's own side list was (which then goes). Without Qt's side
// list to replace, `places` is left unplaced and false is returned.
bool setPlaces(QFileDialog* panel, QWidget* places);
// Hides the panel's own side list, for a panel with no places worth offering.
void hidePlaces(QFileDialog* panel);
}  // namespace FilePanelLook
