#pragma once
#include <QProxyStyle>

// Fusion as this program draws it: dialog buttons carry their words only (no stock tick,
// cross or folder pictures), message boxes no stock pictures, and the file panels' tool
// buttons, folders and drives the program's own symbols. Everything else is Fusion's.
class FlatStyle : public QProxyStyle {
    Q_OBJECT
public:
    FlatStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // The program's symbol tinted for a tool button or a row of a list (`name` as in Symbols).
    static QIcon symbolIcon(const QString& name);
};
