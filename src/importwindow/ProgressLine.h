#pragma once
#include <QColor>
#include <QWidget>

// A thin rounded bar: the track, and over it the part done from the left. However small
// a part is done, it shows as a round dot at least as wide as the bar is high. Main thread.
class ProgressLine : public QWidget {
    Q_OBJECT
public:
    explicit ProgressLine(int height, QWidget* parent = nullptr);
    double fraction() const { return fraction_; }
    void setFraction(double fraction);  // 0 to 1; anything outside is held to it when drawn
    QColor color, track;

    // Draws a line into `area` (also used by the ledger's cells, which are not widgets).
    static void paint(class QPainter& painter, const QRectF& area, double fraction, const QColor& color,
                      const QColor& track);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double fraction_ = 0;
};
