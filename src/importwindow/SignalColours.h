#pragma once
#include <QColor>

// The three signal colours of the import window: passed, warning, problem.
namespace SignalColours {
inline QColor okGreen() { return QColor(48, 209, 88); }
inline QColor warnAmber() { return QColor(255, 214, 10); }
inline QColor badRed() { return QColor(255, 69, 58); }
}  // namespace SignalColours
