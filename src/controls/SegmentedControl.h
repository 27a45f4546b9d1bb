#pragma once
#include <QStringList>
#include <QWidget>

// A row of segments of which one is selected (select-one tracking), drawn flat in the
// theme's colours. Clicking a segment selects it and emits `activated`.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList& segments, QWidget* parent = nullptr);
    int selectedSegment() const { return selected_; }  // -1 when none
    void setSelectedSegment(int index);
    int count() const { return int(segments_.size()); }
    QRect segmentRect(int index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    QStringList segments_;
    int selected_ = -1;
};
