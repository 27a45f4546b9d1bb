#pragma once
#include <QLabel>

// A label that never wraps and shortens its text with an ellipsis when it is given less
// room than the text needs (in the middle by default, as file paths read best).
class OneLineLabel : public QLabel {
    Q_OBJECT
public:
    OneLineLabel(const QString& text, double pixels, const QColor& color, QWidget* parent = nullptr);
    Qt::TextElideMode elideMode = Qt::ElideMiddle;
    // May shrink below its text width (the first thing to give in a row).
    void setShrinkable(bool shrinkable);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool shrinkable_ = false;
};
