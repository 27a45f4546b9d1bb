#include "importwindow/ScreenParts.h"
#include "controls/FillView.h"
#include "controls/UiFont.h"
#include "library/Palette.h"
#include <QLabel>
#include <QLayout>

namespace ScreenParts {
QLabel* label(const QString& text, double pixels, const QColor& color, QFont::Weight weight, bool wrap) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setFont(UiFont::font(pixels, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    l->setWordWrap(wrap);
    return l;
}

QWidget* rule(Qt::Orientation orientation) {
    auto* line = new FillView(Theme::line(), 0);
    if (orientation == Qt::Horizontal) line->setFixedHeight(1);
    else line->setFixedWidth(1);
    return line;
}

void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        if (QLayout* inner = item->layout()) clear(inner);
        delete item;
    }
}
}  // namespace ScreenParts
