#pragma once
#include <QScrollBar>

class QAbstractScrollArea;

// A thin vertical scroller laid over the right edge of a scroll area, shown only while
// there is something to scroll. The area's own scroll bar is hidden but keeps the
// position, so the width the area lays its content out in never changes with it.
// Main thread.
class OverlayScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit OverlayScrollBar(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    QAbstractScrollArea* area_;
};
