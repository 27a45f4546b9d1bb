#include "controls/SfntTables.h"
#include "controls/UiFont.h"
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {
// The glyphs `text` is drawn with from `from` for `length` characters, laid out on one
// line as a painter lays out a name.
QList<quint32> glyphsOf(const QString& text, const QFont& font, int from = 0, int length = -1) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns(from, length < 0 ? int(text.size()) : length))
        glyphs += run.glyphIndexes();
    return glyphs;
}

// A GSUB table holding only a feature list of `tags`, each feature empty.
QByteArray layoutTableWith(const QList<QByteArray>& tags) {
    QByteArray table("\x00\x01\x00\x00\x00\x00\x00\x0a\x00\x00", 10);  // feature list at 10
    table.append(char(0)).append(char(tags.size()));
    for (const QByteArray& tag : tags) table.append(tag).append("\x00\x00", 2);
    return table;
}
}  // namespace

TEST(UiFont, AnXBetweenDigitsIsDrawnAsThePlainX) {
    const QString name = QStringLiteral("IMG_8x8.jpg");
    const qsizetype x = name.indexOf(QLatin1Char('x'));
    for (QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold}) {
        SCOPED_TRACE(int(weight));
        const QFont font = UiFont::font(12.5, weight);
        const QList<quint32> alone = glyphsOf(QStringLiteral("x"), font);
        ASSERT_EQ(alone.size(), 1);
        EXPECT_EQ(glyphsOf(name, font, int(x), 1), alone);
        EXPECT_EQ(glyphsOf(name, font).size(), name.size());  // nothing joined either
    }
}

TEST(UiFont, InstalledInterWouldShowAMultiplicationSign) {
    // The fault the interface font is built to avoid, shown on the installed font itself.
    if (!QFontDatabase::families().contains(QStringLiteral("Inter"))) GTEST_SKIP() << "Inter is not installed";
    EXPECT_EQ(UiFont::family(), QStringLiteral("Inter Plain"));
    QFont inter(QStringLiteral("Inter"));
    inter.setPixelSize(13);
    const QString name = QStringLiteral("IMG_8x8.jpg");
    EXPECT_NE(glyphsOf(name, inter, int(name.indexOf(QLatin1Char('x'))), 1), glyphsOf(QStringLiteral("x"), inter));
    // The copy keeps every glyph and its width.
    const QRawFont original = QRawFont::fromFont(inter);
    const QRawFont copy = QRawFont::fromFont(UiFont::font(13));
    EXPECT_EQ(copy.glyphIndexesForString(name), original.glyphIndexesForString(name));
    EXPECT_EQ(copy.advancesForGlyphIndexes(copy.glyphIndexesForString(name)),
              original.advancesForGlyphIndexes(original.glyphIndexesForString(name)));
}

TEST(SfntTables, RenamesOnlyTheFeatureAskedFor) {
    QByteArray table = layoutTableWith({"calt", "kern", "calt", "liga"});
    EXPECT_TRUE(SfntTables::renameFeature(table, "calt", "calX"));
    EXPECT_EQ(table, layoutTableWith({"calX", "kern", "calX", "liga"}));

    struct Case {
        const char* what;
        QByteArray table;
    };
    const Case unchanged[] = {
        {"no such feature", layoutTableWith({"kern", "liga"})},
        {"feature list cut short", layoutTableWith({"kern", "calt"}).left(16)},
        {"header cut short", QByteArray("\x00\x01\x00\x00", 4)},
        {"feature list beyond the table", QByteArray("\x00\x01\x00\x00\x00\x00\x10\x00\x00\x00", 10)},
    };
    for (const Case& c : unchanged) {
        SCOPED_TRACE(c.what);
        QByteArray copy = c.table;
        EXPECT_FALSE(SfntTables::renameFeature(copy, "calt", "calX"));
        EXPECT_EQ(copy, c.table);
    }
}
