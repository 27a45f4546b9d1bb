#pragma once
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

// The application's own small symbols (SVGs in the icons resource), drawn at any size in
// one colour. Names are the file names without ".svg": "check", "check-circle",
// "cross-circle", "warning", "problem", "card", "internal-drive", "external-drive", "plus",
// "lock", "copies", "moon". Main thread (painting); an unknown name draws nothing.
namespace Symbols {
// The symbol `pixels` high and wide for a screen of the given pixel ratio, tinted `colour`
// (its alpha included); rendered once per name, size and colour.
QImage image(const QString& name, double pixels, const QColor& colour, double pixelRatio = 1.0);
// Draws the symbol into `area` (in the painter's coordinates).
void paint(class QPainter& painter, const QRectF& area, const QString& name, const QColor& colour);
}  // namespace Symbols

// A symbol as a widget of a fixed size: `pixels` square.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& name, double pixels, const QColor& colour, QWidget* parent = nullptr);
    QString name() const { return name_; }
    QColor colour() const { return colour_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name_;
    double pixels_;
    QColor colour_;
};
