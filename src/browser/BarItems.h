#pragma once
#include "controls/FlatButton.h"
#include <QObject>
#include <QString>
#include <initializer_list>

class QAction;
class QWidget;

// The small pieces the browser's bars are made of.
namespace BarItems {
// Views side by side, centred vertically, `spacing` apart.
QWidget* row(int spacing, std::initializer_list<QWidget*> views);
// Takes the room left over in a row.
QWidget* spacer();
// A quiet 12-point caption ("Size", "Sort", "Show").
QWidget* label(const QString& text);
// A button that gives one of the browser's commands; its on state shows the command's check
// when asked to.
FlatButton* commandButton(const QString& label, FlatButton::Style style, QAction* command, bool showsChecked = true);

// A button that runs `action` in `receiver`'s lifetime.
template <class Fn>
FlatButton* button(const QString& label, FlatButton::Style style, QObject* receiver, Fn action) {
    auto* b = new FlatButton(label, style);
    QObject::connect(b, &QAbstractButton::clicked, receiver, action);
    return b;
}
}  // namespace BarItems
