#pragma once
#include <QColor>
#include <QWidget>
#include <optional>

// A rounded box with a fill and an optional one-pixel border.
class FillView : public QWidget {
    Q_OBJECT
public:
    FillView(const QColor& fill, double radius, std::optional<QColor> border = std::nullopt,
             QWidget* parent = nullptr);
    QColor fill;
    double radius;
    std::optional<QColor> border;
    int borderWidth() const { return border ? 1 : 0; }

protected:
    void paintEvent(QPaintEvent*) override;
};
