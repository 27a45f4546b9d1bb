#pragma once
#include <QSplitter>

// A split view whose divider is a one-pixel line in the theme's line colour.
class ThinSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit ThinSplitView(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
    static constexpr int dividerThickness = 1;
    static QColor dividerColor();

protected:
    QSplitterHandle* createHandle() override;
};
