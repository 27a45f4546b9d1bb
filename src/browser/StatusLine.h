#pragma once
#include "controls/BarView.h"
#include <QString>
#include <optional>

class BrowserState;
class FullView;
class QLabel;

// The line under a browser. In the grid: the selection, the photos in the folder and the
// folder or current photo's path (the home folder as "~"); in the full view: the photo, its
// place in the list or the filmstrip, the zoom and, when the settings ask for timings, the
// last image load. Each with the keys that work there, on the right. It follows the state's
// announcements and the full view's zoom. Main thread only.
class StatusLine : public BarView {
    Q_OBJECT
public:
    StatusLine(const BrowserState& state, QWidget* parent);

    // Follows the state, and the zoom of `full`; connected after the views it reports on.
    void follow(const FullView* full);
    // The full view has loaded an image: `what` took `ms` milliseconds.
    void noteDecode(double ms, const QString& what);

    QString leftText() const;
    QString rightText() const;

private:
    void showState();

    struct Decode {
        double ms;
        QString what;
    };
    const BrowserState& state_;
    const FullView* full_ = nullptr;
    QLabel* left_;
    QLabel* right_;
    std::optional<Decode> lastDecode_;
};
