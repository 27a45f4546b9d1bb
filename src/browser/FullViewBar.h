#pragma once
#include <QList>
#include <QWidget>

class BrowserActions;
class BrowserState;
class FlatButton;
class FullView;
class QLabel;

// The top bar's controls in the full view: back to the thumbnails, previous and next, the
// zoom with its figure and Fill, a key per tag (on for the shown photo's tag), the panel
// toggles, Copy and Move. Each button gives one of the browser's commands. It follows the
// state, the full view's zoom and the settings' tag colours and names. Main thread only.
class FullViewBar : public QWidget {
    Q_OBJECT
public:
    FullViewBar(const BrowserState& state, BrowserActions& actions);

    // Follows the state and `full`; connected after the views, so that the photo is shown
    // before its zoom is read.
    void follow(const FullView* full);
    // The items hidden first when the bar runs out of room, in that order: Move, Copy, tags.
    const QList<QWidget*>& optionalItems() const { return optional_; }
    QLabel* zoomLabel() const { return zoomLabel_; }
    // The key of a tag, 1 to 9.
    FlatButton* tagKey(int tag) const;

private:
    void showTagColours();
    void showPhoto();

    const BrowserState& state_;
    const FullView* full_ = nullptr;
    QLabel* zoomLabel_;
    QList<FlatButton*> tagKeys_;  // tags 1 to 9
    QList<QWidget*> optional_;
};
