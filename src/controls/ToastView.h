#pragma once
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QTimer;

// The transient message pill. Each message stays up 3 seconds after the latest one, longer
// when it takes longer to read, then fades out. The owner places the pill at the size
// sizeFor gives: a message wider than the room wraps onto as many lines as it needs.
class ToastView : public QWidget {
    Q_OBJECT
public:
    explicit ToastView(QWidget* parent = nullptr);
    void showMessage(const QString& text);
    QString text() const;
    QLabel* label() const { return label_; }
    bool isShowing() const;  // shown and not yet faded out
    // The pill's size for the message shown, at most `maxWidth` wide: one line when it fits,
    // else wrapped to that width and as tall as its lines.
    QSize sizeFor(int maxWidth) const;
    static constexpr int holdMs = 3000;
    // How long `text` stays up: 3 seconds, or the time to read it when that is longer.
    static int holdFor(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void fadeTo(double opacity, int ms);
    QLabel* label_;
    QGraphicsOpacityEffect* opacity_;
    // One animation for the pill's whole life, restarted for each fade: it is never
    // deleted while a later fade still refers to it.
    QPropertyAnimation* fade_;
    QTimer* hideWork_;
};
