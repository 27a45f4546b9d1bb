#pragma once
#include <QLabel>

// The height `label`'s text needs when wrapped at the label's width: a label less tall
// than this cuts lines off.
inline int wrappedHeight(const QLabel& label) {
    return label.fontMetrics().boundingRect(QRect(0, 0, label.width(), 10'000), Qt::TextWordWrap, label.text()).height();
}
