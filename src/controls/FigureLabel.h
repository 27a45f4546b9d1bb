#pragma once
#include "controls/OneLineLabel.h"
#include <QFontMetricsF>

// A one-line label for a changing figure ("Fill · 43%"): every digit takes the width of
// the widest digit, so the text keeps its width and place as the figure changes. The
// interface font's own digits differ in width, and the font cannot be asked for its
// tabular ones here, so the label sets the digits itself.
class FigureLabel : public OneLineLabel {
    Q_OBJECT
public:
    using OneLineLabel::OneLineLabel;
    // The width of `text` as this label draws it.
    static qreal textWidth(const QString& text, const QFontMetricsF& metrics);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};
