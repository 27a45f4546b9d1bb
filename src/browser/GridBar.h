#pragma once
#include <QList>
#include <QString>
#include <QWidget>

class BrowserActions;
class BrowserState;
class FlatButton;
class QSlider;
class SegmentedControl;

// The top bar's controls in the grid: the thumbnail size slider, the sort key and its
// direction, "Tag colours…", Copy, Move and Open. The sort buttons give the browser's sort
// commands and follow the state's sort; the size slider is the grid's to read and to set.
// Main thread only.
class GridBar : public QWidget {
    Q_OBJECT
public:
    GridBar(const BrowserState& state, BrowserActions& actions);

    // 90 to 320 points at first: the grid narrows the range to what fits (GridFit).
    QSlider* sizeSlider() const { return sizeSlider_; }
    // The items hidden first when the bar runs out of room: "Tag colours…".
    const QList<QWidget*>& optionalItems() const { return optional_; }
    FlatButton* directionButton() const { return direction_; }
    // The sort direction button's label: "↑  Ascending" or "↓  Descending".
    static QString directionLabel(bool ascending);

Q_SIGNALS:
    // The user moved the size slider.
    void sizeChosen();
    // The user asked to change the tag colours.
    void editColoursChosen();

private:
    void showSort();

    const BrowserState& state_;
    QSlider* sizeSlider_;
    SegmentedControl* sortControl_;
    FlatButton* direction_;
    QList<QWidget*> optional_;
};
