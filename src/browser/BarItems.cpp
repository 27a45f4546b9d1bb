/*
 * Builds parentless widgets that the caller must place in a layout or give a parent, which then
 * owns them.
 */
#include "browser/BarItems.h"
#include "controls/OneLineLabel.h"
#include "library/Palette.h"
#include <QBoxLayout>

namespace BarItems {
QWidget* row(int spacing, std::initializer_list<QWidget*> views) {
    auto* group = new QWidget;
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // The layout belongs to group, so each view becomes its child and is deleted with it; stretch
    // 0 leaves spare width to an expanding spacer.
    for (QWidget* v : views) layout->addWidget(v, 0, Qt::AlignVCenter);
    return group;
}

QWidget* spacer() {
    auto* v = new QWidget;
    v->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    v->setMinimumWidth(0);
    return v;
}

QWidget* label(const QString& text) { return new OneLineLabel(text, 12, Theme::quiet()); }

FlatButton* commandButton(const QString& label, FlatButton::Style style, QAction* command, bool showsChecked) {
    auto* b = new FlatButton(label, style);
    b->setAction(command, showsChecked);
    return b;
}
}  // namespace BarItems
