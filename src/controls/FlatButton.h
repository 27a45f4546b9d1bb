#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QString>
#include <optional>

class QAction;

// The flat push button of every window: plain, primary, filter chip and square forms,
// with an optional colour dot in front of the label and an on state for toggles.
class FlatButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { normal, primary, chip, square };

    explicit FlatButton(const QString& label, Style style = Style::normal,
                        QWidget* parent = nullptr);

    Style style() const { return style_; }
    QString label() const { return label_; }
    void setLabel(const QString& label);
    std::optional<QColor> dot() const { return dot_; }
    void setDot(std::optional<QColor> dot);
    bool isOn() const { return isOn_; }
    void setOn(bool on);
    std::optional<QString> accessibilityName() const { return accessibilityName_; }
    void setAccessibilityName(std::optional<QString> name);
    bool hover() const { return hover_; }
    // The whole button, fill and edge included, is drawn at this opacity (1 by default);
    // a window dims a button it blocks with it.
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    // The button number of a chip or tag key (the tag it stands for).
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Shows a command: a click triggers it, the button is enabled with it and, when
    // `showsChecked`, on while it is checked. The label and tooltip stay the button's own.
    void setAction(QAction* action, bool showsChecked = true);
    QAction* action() const { return action_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // What the button draws in its present state.
    struct Look { QColor fill, stroke, text; };
    Look look() const;
    QFont labelFont() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    int dotSpace() const;
    void updateAccessibleName();

    Style style_;
    QString label_;
    std::optional<QColor> dot_;
    bool isOn_ = false;
    std::optional<QString> accessibilityName_;
    bool hover_ = false;
    double opacity_ = 1.0;
    int tag_ = 0;
    QPointer<QAction> action_;
};
