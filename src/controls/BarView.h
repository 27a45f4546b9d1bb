#pragma once
#include <QColor>
#include <QWidget>

// A coloured strip (top bar, filter bar, status bar) with hairlines at its edges.
class BarView : public QWidget {
    Q_OBJECT
public:
    explicit BarView(const QColor& color, QWidget* parent = nullptr);
    QColor color;
    bool topLine = false;
    bool bottomLine = true;

protected:
    void paintEvent(QPaintEvent*) override;
};
