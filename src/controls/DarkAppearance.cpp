/*
 * Turns the Theme colours into a palette and a style sheet and installs both on the application,
 * along with the style and the font. The palette serves what the style paints itself; the sheet
 * covers the widgets whose stock drawing does not suit a dark window. Both take their field edge
 * from fieldEdge(), so they change together. apply() registers the icon resources before it
 * creates the style.
 */
#include "controls/DarkAppearance.h"
#include "controls/FlatStyle.h"
#include "controls/UiFont.h"
#include "library/Palette.h"
#include <QApplication>

// Resources of a static library are registered by hand.
static void registerIcons() { Q_INIT_RESOURCE(controls); }

namespace DarkAppearance {
// darker(130) divides the brightness by 1.3, so a value of 130 becomes 100. The same colour marks
// disabled text in the palette below.
QColor fieldEdge() { return Theme::quiet().darker(130); }

QPalette palette() {
    QPalette p;
    const QColor disabledText = fieldEdge();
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
    // A plain 0xRRGGBB number: this constructor ignores the alpha byte, so the colour is opaque
    // although that byte is zero.
    p.setColor(QPalette::Link, QColor(0x3B82F6));
    p.setColor(QPalette::Light, Theme::control());
    p.setColor(QPalette::Midlight, Theme::cellSelected());
    p.setColor(QPalette::Mid, Theme::line());
    p.setColor(QPalette::Dark, Theme::bg().darker(120));
    p.setColor(QPalette::Shadow, Qt::black);
    // setColor without a group writes the active, inactive and disabled groups alike. The disabled
    // colours therefore come last; set earlier, they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

void apply(QApplication& app) {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in a function of its own
    // outside this one.
    registerIcons();
    // The application takes ownership of the style and deletes it.
    app.setStyle(new FlatStyle);
    app.setPalette(palette());
    // Fusion fills a check box with the base colour, which all but vanishes on a dark window.
    QPalette checkBoxes = palette();
    checkBoxes.setColor(QPalette::Base, Theme::control());
    // The class name limits this palette to check boxes and their subclasses. It starts as a full
    // copy, so Base is the one role in which they differ.
    app.setPalette(checkBoxes, "QCheckBox");
    app.setFont(UiFont::font(13));
    // name() gives #rrggbb, a form the sheet can read but one without alpha. The half-transparent
    // colour below is therefore written out as rgba, where 102 of 255 is 40 %.
    const QString line = Theme::line().name();
    const QString control = Theme::control().name();
    const QString text = Theme::text().name();
    // The sheet's markers are filled in two calls: the first replaces %1 to %9, the second %10 and
    // %11. Each call hands its arguments to the lowest numbers still present, so dropping the last
    // use of a marker shifts every later colour by one. Keep each number in use, or renumber the
    // sheet together with the arguments.
    const QString faded = QStringLiteral("rgba(242, 242, 247, 102)");
    // Fusion's own slider, scroller and tab bar are drawn for light windows; these rules
    // give them the flat dark look of the rest of the interface. Push buttons (in message
    // boxes, file panels and forms) look like the program's flat buttons, the default one
    // like its primary button; text fields show their edge against the window.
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
QPushButton { color: %3; background: transparent; border: 1px solid %2; border-radius: 6px;
              padding: 0 14px; min-height: 26px; min-width: 56px; }
QPushButton:hover { background: rgba(255, 255, 255, 15); }
QPushButton:pressed { background: rgba(255, 255, 255, 26); }
QPushButton:disabled { color: %7; }
QPushButton:default { color: %5; background: %3; border-color: %3; font-weight: 600; }
QPushButton:default:pressed { background: %8; }
QPushButton:default:disabled { color: %5; background: %7; border-color: transparent; }
QLineEdit[frame="true"], QPlainTextEdit, QTextEdit {
    color: %3; background: %6; border: 1px solid %9; border-radius: 6px;
    selection-background-color: %2; }
QLineEdit[frame="true"] { padding: 4px 6px; }
QLineEdit[frame="true"]:focus, QPlainTextEdit:focus, QTextEdit:focus { border-color: %10; }
QMessageBox QLabel#qt_msgbox_label { font-size: 15px; font-weight: 600; }
/* A message box sizes itself before its buttons take this sheet's padding: a line of text
   of a readable width leaves them room for their whole titles. */
QMessageBox QLabel#qt_msgbox_informativelabel { color: %11; min-width: 340px; }
)")
                          .arg(line, control, text, Theme::cellSelected().name(), Theme::bg().name(),
                               Theme::cell().name(), faded, Theme::text2().name(), fieldEdge().name())
                          .arg(Theme::text3().name(), Theme::text2().name()));
}
}  // namespace DarkAppearance
