#pragma once
#include "controls/BarView.h"
#include <QList>

class BrowserState;
class FlatButton;

// The bar under the grid's top bar that filters the photos by colour: a chip per tag with
// its count, "Untagged", and "Show all" while a filter is on. Clicking chips combines
// colours. It follows the state (the photos, their tags, the filter, the mode: 40 points
// high in the grid, none in the full view) and the settings' tag colours and names.
// Main thread only.
class FilterBar : public BarView {
    Q_OBJECT
public:
    FilterBar(BrowserState& state, QWidget* parent);

    // The chip of a tag, 1 to 9, or "Untagged" for 0.
    FlatButton* chip(int tag) const;
    FlatButton* showAllButton() const { return showAll_; }

Q_SIGNALS:
    // The user changed the filter here; the state already has it.
    void filterChosen();

private:
    void toggle(int tag);
    void showColours();
    void showCounts();

    BrowserState& state_;
    QList<FlatButton*> chips_;  // tags 1 to 9
    FlatButton* untagged_;
    FlatButton* showAll_;
};
