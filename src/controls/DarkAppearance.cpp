#include "controls/DarkAppearance.h"
#include "controls/UiFont.h"
#include "library/Palette.h"
#include <QApplication>
#include <QStyleFactory>

// Resources of a static library are registered by hand.
static void registerIcons() { Q_INIT_RESOURCE(controls); }

namespace DarkAppearance {
QPalette palette() {
    QPalette p;
    const QColor disabledText = Theme::quiet().darker(130);
    p.setColor(QPalette::Window, Theme::bg());
    p.setColor(QPalette::WindowText, Theme::text());
    p.setColor(QPalette::Base, Theme::stage());
    p.setColor(QPalette::AlternateBase, Theme::cell());
    p.setColor(QPalette::Text, Theme::text());
    p.setColor(QPalette::PlaceholderText, Theme::quiet());
    p.setColor(QPalette::Button, Theme::bar());
    p.setColor(QPalette::ButtonText, Theme::text());
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::ToolTipBase, Theme::cellSelected());
    p.setColor(QPalette::ToolTipText, Theme::text());
    p.setColor(QPalette::Highlight, Theme::control());
    p.setColor(QPalette::HighlightedText, Theme::text());
    p.setColor(QPalette::Link, QColor(0x3B82F6));
    p.setColor(QPalette::Light, Theme::control());
    p.setColor(QPalette::Midlight, Theme::cellSelected());
    p.setColor(QPalette::Mid, Theme::line());
    p.setColor(QPalette::Dark, Theme::bg().darker(120));
    p.setColor(QPalette::Shadow, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

void apply(QApplication& app) {
    registerIcons();
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(palette());
    // Fusion fills a check box with the base colour, which all but vanishes on a dark window.
    QPalette checkBoxes = palette();
    checkBoxes.setColor(QPalette::Base, Theme::control());
    app.setPalette(checkBoxes, "QCheckBox");
    app.setFont(UiFont::font(13));
    const QString line = Theme::line().name();
    const QString control = Theme::control().name();
    const QString text = Theme::text().name();
    // Fusion's own slider, scroller and tab bar are drawn for light windows; these rules
    // give them the flat dark look of the rest of the interface.
    app.setStyleSheet(QStringLiteral(R"(
QToolTip { color: %3; background: %4; border: 1px solid %2; padding: 4px 6px; }
QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }
QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }
QSlider::handle:horizontal { width: 14px; height: 14px; margin: -5px 0; border-radius: 7px;
                             background: %3; }
QScrollBar:vertical { width: 10px; background: transparent; margin: 2px; }
QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QScrollBar:horizontal { height: 10px; background: transparent; margin: 2px; }
QScrollBar::handle:horizontal { background: %2; border-radius: 3px; min-width: 32px; }
)")
                          .arg(line, control, text, Theme::cellSelected().name()));
}
}  // namespace DarkAppearance
