#pragma once
#include <QColor>
#include <QWidget>

class QTimer;

// A small turning wheel that says work is under way, drawn in one colour. It turns only
// while started and visible. Main thread.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int pixels, const QColor& colour, QWidget* parent = nullptr);
    void start();
    void stop();
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QColor colour_;
    QTimer* timer_;
    int step_ = 0;
    bool spinning_ = false;
};
