/*
 * Checks a button's size, colours, accessibility texts and its tie to a QAction. Expected widths
 * are measured in the button's own label font plus fixed padding, so they do not depend on which
 * font is installed. Colours are read from look() as values, without painting anything. The action
 * test follows control both ways: a click runs the action, and the action's state comes back to
 * the button.
 */
#include "controls/FlatButton.h"
#include <QAction>
#include "library/Palette.h"
#include <QFontMetricsF>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// Rounds up, so a label 30.2 wide counts as 31. sizeHint is compared exactly, so a different
// rounding here would put the expected widths off by one.
int textWidth(const FlatButton& b) {
    return int(std::ceil(QFontMetricsF(b.labelFont()).horizontalAdvance(b.label())));
}
}  // namespace

TEST(FlatButton, IntrinsicSizes) {
    using S = FlatButton::Style;
    FlatButton normal(QStringLiteral("Copy…"), S::normal);
    EXPECT_EQ(normal.sizeHint(), QSize(textWidth(normal) + 22, 28));
    FlatButton chip(QStringLiteral("Copy…"), S::chip);
    EXPECT_EQ(chip.sizeHint(), QSize(textWidth(chip) + 18, 28));
    FlatButton dotted(QStringLiteral("Red"), S::chip);
    dotted.setDot(QColor(Qt::red));
    EXPECT_EQ(dotted.sizeHint().width(), textWidth(dotted) + 16 + 18);

    struct Case { S style; bool dot; int width; };
    // Without a label the dot adds 10, not the 16 seen above: 22 + 10 = 32 for normal and 18 + 10
    // = 28 for chip. With no dot either, the padding alone would be narrower than the button is
    // high, and the width is 28, making it square.
    const Case bare[] = {{S::normal, true, 32}, {S::chip, true, 28}, {S::chip, false, 28},
                         {S::normal, false, 28}, {S::square, false, 28}};
    for (const Case& c : bare) {
        FlatButton b(QString(), c.style);
        if (c.dot) b.setDot(QColor(Qt::blue));
        EXPECT_EQ(b.sizeHint(), QSize(c.width, 28)) << int(c.style) << c.dot;
    }
    FlatButton square(QStringLiteral("a long label"), S::square);
    EXPECT_EQ(square.sizeHint(), QSize(28, 28));
    // Primary labels are semibold and so measure wider than the regular weight.
    FlatButton primary(QStringLiteral("Open"), S::primary);
    EXPECT_EQ(primary.labelFont().weight(), QFont::DemiBold);
    EXPECT_EQ(normal.labelFont().weight(), QFont::Normal);
}

TEST(FlatButton, LookFollowsTheFirstMatchingRow) {
    using S = FlatButton::Style;
    FlatButton primary(QStringLiteral("Open"), S::primary);
    primary.setOn(true);
    EXPECT_EQ(primary.look().fill, Theme::text());
    EXPECT_EQ(primary.look().text, Theme::bg());

    FlatButton on(QStringLiteral("Info"), S::normal);
    on.setOn(true);
    EXPECT_EQ(on.look().fill, Theme::text());
    EXPECT_EQ(on.look().text, Theme::bg());

    // A disabled on-chip keeps its tint, stroke and dot; only the label fades.
    FlatButton chip(QStringLiteral("Red"), S::chip);
    // QColor ignores the alpha bits of a plain RGB number, so this red is opaque and can be
    // compared with the stroke as a whole.
    const QColor red(0xEF4444);
    chip.setDot(red);
    chip.setOn(true);
    chip.setEnabled(false);
    const auto look = chip.look();
    EXPECT_EQ(look.stroke, red);
    // The tolerance is needed because QColor keeps alpha as an integer, so 0.22 does not come back
    // exactly.
    EXPECT_NEAR(look.fill.alphaF(), 0.22, 0.01);
    EXPECT_NEAR(look.text.alphaF(), 0.4, 0.01);

    FlatButton idle(QStringLiteral("Show all"), S::chip);
    EXPECT_EQ(idle.look().stroke, Theme::chipLine());
    EXPECT_EQ(idle.look().text, Theme::text3());
    EXPECT_EQ(idle.look().fill.alpha(), 0);
}

TEST(FlatButton, AccessibilityNameWinsOverLabel) {
    FlatButton b(QStringLiteral("←"));
    b.setAccessibilityName(QStringLiteral("Previous photo"));
    b.setLabel(QStringLiteral("⟵"));
    EXPECT_EQ(b.accessibleName(), QStringLiteral("Previous photo"));
    // Clearing the name falls back to the label as it is now, not to the one given at
    // construction.
    b.setAccessibilityName(std::nullopt);
    EXPECT_EQ(b.accessibleName(), QStringLiteral("⟵"));
    b.setOn(true);
    EXPECT_EQ(b.accessibleDescription(), QStringLiteral("on"));
}

TEST(FlatButton, ShowsAnAction) {
    QAction toggle(QStringLiteral("Show or Hide Filmstrip"));
    toggle.setCheckable(true);
    int runs = 0;
    QObject::connect(&toggle, &QAction::triggered, [&] { ++runs; });
    FlatButton shows(QStringLiteral("Filmstrip")), label(QStringLiteral("↑  Ascending"));
    shows.setAction(&toggle);
    // False stops only the on state from following the action; enabling and disabling still reach
    // this button, as checked below.
    label.setAction(&toggle, false);  // its label tells the state instead
    // The click triggers the action, which checks itself, and that turns the button on. One run
    // shows that the returning state does not trigger the action again.
    shows.click();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(shows.isOn());
    EXPECT_FALSE(label.isOn());
    EXPECT_EQ(shows.label(), "Filmstrip");  // the button keeps its own label
    toggle.setEnabled(false);
    EXPECT_FALSE(shows.isEnabled());
    EXPECT_FALSE(label.isEnabled());
    shows.click();
    EXPECT_EQ(runs, 1);
    QAction other(QStringLiteral("Copy to…"));
    shows.setAction(&other);  // the first action no longer drives it
    // Had the button still followed only the first action, this would enable it and the last check
    // would fail.
    toggle.setEnabled(true);
    other.setEnabled(false);
    EXPECT_FALSE(shows.isEnabled());
}
