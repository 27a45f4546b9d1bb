#pragma once
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QTimer;

// The transient message pill. Each message stays up 3 seconds after the latest one,
// then fades out. The owner places the pill.
class ToastView : public QWidget {
    Q_OBJECT
public:
    explicit ToastView(QWidget* parent = nullptr);
    void showMessage(const QString& text);
    QString text() const;
    QLabel* label() const { return label_; }
    bool isShowing() const;  // shown and not yet faded out
    static constexpr int holdMs = 3000;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void fadeTo(double opacity, int ms);
    QLabel* label_;
    QGraphicsOpacityEffect* opacity_;
    // One animation for the pill's whole life, restarted for each fade: it is never
    // deleted while a later fade still refers to it.
    QPropertyAnimation* fade_;
    QTimer* hideWork_;
};
