#pragma once
#include <QString>

// A tooltip that shows its text as written. Qt takes a tooltip that looks like markup for
// rich text; names and values from files and folders are shown literally instead.
QString plainToolTip(const QString& text);
