// The information panel beside the full view, the tag pill over the photo and the
// histogram's bars.
#include "browser/InfoPanel.h"
#include "controls/FlatButton.h"
#include "controls/OneLineLabel.h"
#include "formats/MediaKind.h"
#include "library/MetadataLoader.h"
#include "library/Prefs.h"
#include <QDirIterator>
#include <QFileInfo>
#include <QLayout>
#include <QScrollArea>
#include <QTest>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

namespace {
using Rows = std::vector<std::pair<QString, QString>>;

// A panel at its width in the full view, laid out as on screen.
struct Panel {
    InfoPanel panel;
    Panel() {
        // 282 points is the panel's width in the full view, and the limits on rows and values
        // below depend on it.
        panel.resize(282, 900);
        // Shown for real, because isVisible is false for a child of a window that is not. The
        // layout and posted events follow, so that positions are final before a test reads them.
        panel.show();
        panel.layout()->activate();
        QCoreApplication::sendPostedEvents();
    }
    // The labels of a section's buttons, row by row, as they stand on screen.
    static QStringList rows(const std::vector<FlatButton*>& buttons) {
        // Keyed by the top edge in the window, so the map yields rows from top to bottom. Within a
        // row the labels keep the order of the given list, not their order from left to right.
        std::map<int, QStringList> byRow;
        for (FlatButton* b : buttons) byRow[b->mapTo(b->window(), QPoint(0, 0)).y()] << b->label();
        QStringList out;
        for (const auto& [y, labels] : byRow) out << labels.join(' ');
        return out;
    }
};

Rows numbered(int count, const QString& value = QStringLiteral("v")) {
    Rows rows;
    for (int i = 0; i < count; ++i) rows.emplace_back(QStringLiteral("Name %1").arg(i), value);
    return rows;
}
}  // namespace

TEST(InfoPanel, SectionsFoldUnderTheirHeadersAndOpenAgain) {
    Panel p;
    QStringList headers;
    for (const auto& s : p.panel.sections) headers << s.header->text();
    EXPECT_EQ(headers, (QStringList{"▾  Info", "▾  Colour tag", "▾  Zoom", "▾  Histogram"}));
    const auto& zoom = p.panel.sections[2];
    QTest::mouseClick(zoom.header, Qt::LeftButton);
    EXPECT_FALSE(zoom.body->isVisible());
    // The button itself was not hidden: it stops being visible because the section's body around
    // it is.
    EXPECT_FALSE(p.panel.fitButton->isVisible());
    EXPECT_EQ(zoom.header->text(), "▸  Zoom");
    QTest::mouseClick(zoom.header, Qt::LeftButton);
    EXPECT_TRUE(p.panel.fitButton->isVisible());
    EXPECT_EQ(zoom.header->text(), "▾  Zoom");
}

TEST(InfoPanel, TagAndZoomButtonsStandInRowsAndReportTheirNumbers) {
    Panel p;
    // A copy, so that the two extra buttons can be added without touching the panel's own list.
    std::vector<FlatButton*> tagSection(p.panel.tagButtons);
    for (auto* b : p.panel.sections[1].body->findChildren<FlatButton*>())
        if (b->tag() == 0) tagSection.push_back(b);  // "0 · Clear" and "Edit colours…"
    EXPECT_EQ(Panel::rows(tagSection), (QStringList{"1 2 3", "4 5 6", "7 8 9", "0 · Clear Edit colours…"}));
    std::vector<FlatButton*> zoomSection(p.panel.zoomButtons);
    zoomSection.push_back(p.panel.fitButton);
    EXPECT_EQ(Panel::rows(zoomSection), (QStringList{"15% 25% 33%", "50% 66% 100%", "150% 200% Fill"}));
    // Every row fills the 252 points, its buttons sharing them.
    for (FlatButton* b : {p.panel.tagButtons[0], p.panel.zoomButtons[0], p.panel.fitButton})
        EXPECT_EQ(b->parentWidget()->width(), 252);
    // Three buttons of 78 take 234 of the 252 points, leaving at most 18 for the gaps.
    EXPECT_GE(p.panel.fitButton->width(), 78);

    std::vector<int> tags;
    // An empty value stands for Fill, a number for the index of a level rather than its
    // percentage.
    std::vector<std::optional<int>> zooms;
    int edits = 0;
    p.panel.onTag = [&](int t) { tags.push_back(t); };
    p.panel.onZoom = [&](std::optional<int> z) { zooms.push_back(z); };
    p.panel.onEditColours = [&] { ++edits; };
    for (FlatButton* b : tagSection) QTest::mouseClick(b, Qt::LeftButton);
    for (FlatButton* b : zoomSection) QTest::mouseClick(b, Qt::LeftButton);
    // Edit colours… also carries tag 0, yet only one 0 arrives: that button reports through its
    // own callback.
    EXPECT_EQ(tags, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(zooms, (std::vector<std::optional<int>>{0, 1, 2, 3, 4, 5, 6, 7, std::nullopt}));
}

TEST(InfoPanel, ZoomMarksOneButtonOrNone) {
    Panel p;
    auto on = [&] {
        QStringList out;
        for (FlatButton* b : p.panel.zoomButtons)
            if (b->isOn()) out << b->label();
        if (p.panel.fitButton->isOn()) out << "Fill";
        return out;
    };
    p.panel.setZoom(5, false);
    EXPECT_EQ(on(), QStringList{"100%"});
    // With -1 no level matches, so none of the buttons is lit.
    p.panel.setZoom(-1, false);  // after a pinch
    EXPECT_EQ(on(), QStringList{});
    // Fill wins over the index given with it: level 3 stays unlit.
    p.panel.setZoom(3, true);
    EXPECT_EQ(on(), QStringList{"Fill"});
}

TEST(InfoPanel, TagButtonsFollowTheColoursInTheSettings) {
    // The settings are shared by the whole test program, so the colour is put back at the end, if
    // there was one.
    const auto saved = Prefs::shared().colour(3);
    Prefs::shared().setColour({"Pink", 0xFF69B4}, 3);
    Panel p;
    FlatButton* three = p.panel.tagButtons[2];
    EXPECT_EQ(three->label(), "3");
    EXPECT_EQ(three->toolTip(), "3 · Pink");
    EXPECT_EQ(three->accessibilityName(), "Tag 3, Pink");
    EXPECT_EQ(three->dot(), QColor(0xFF, 0x69, 0xB4));
    Prefs::shared().setColour({"Teal", 0x008080}, 3);
    p.panel.refreshColours();
    // The button is updated in place and not replaced, so pointers to it stay good after a
    // refresh.
    EXPECT_EQ(p.panel.tagButtons[2], three);
    EXPECT_EQ(three->toolTip(), "3 · Teal");
    EXPECT_EQ(three->accessibilityName(), "Tag 3, Teal");
    EXPECT_EQ(three->dot(), QColor(0x00, 0x80, 0x80));
    if (saved) Prefs::shared().setColour(*saved, 3);
}

TEST(InfoPanel, FewerRowsHideAndEmptyTheRestAndLongValuesStayOnOneLine) {
    Panel p;
    // Twelve rows first, so that the nine that follow leave three used label pairs over.
    p.panel.setDetails(numbered(12));
    Rows nine = numbered(9);
    const QString lens = QStringLiteral("EF-S 18-135mm f/3.5-5.6 IS STM <b>with</b> a very long lens name indeed");
    nine[4].second = lens;
    p.panel.setDetails(nine);
    // The labels are kept for reuse, so their number stays at the largest set shown so far; the
    // unused ones must hold no old text that could reappear.
    ASSERT_EQ(p.panel.detailLabels().size(), 12u);
    for (size_t i = 9; i < 12; ++i) {
        const auto [name, value] = p.panel.detailLabels()[i];
        EXPECT_FALSE(name->isVisibleTo(&p.panel));
        EXPECT_TRUE(name->text().isEmpty() && value->text().isEmpty() && value->toolTip().isEmpty());
    }
    EXPECT_EQ(p.panel.shownDetails().size(), 9);
    EXPECT_EQ(p.panel.shownDetails()[4], "Name 4=" + lens);
    EXPECT_EQ(p.panel.overlappingDetailLabels(), 0);
    const OneLineLabel* value = p.panel.detailLabels()[4].second;
    // A long value is cut at 170 points, which is why the tooltip has to hold it in full.
    EXPECT_LE(value->width(), 170);
    EXPECT_EQ(value->height(), p.panel.detailLabels()[3].second->height());  // one line
    // The whole value, shown as written rather than as markup (the tooltip decides as Qt does).
    const QString tip = value->toolTip();
    // If Qt takes the tip for rich text, the bold tags in the name must have been escaped to come
    // back as written; otherwise the plain text is compared directly.
    EXPECT_EQ(Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip, lens);
}

TEST(InfoPanel, NoSamplePhotosDetailsOverlapAtThePanelsWidth) {
    Panel p;
    QDirIterator files(QStringLiteral(QUILLMOOR_TESTDATA), QDir::Files, QDirIterator::Subdirectories);
    int photos = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains("/sidecar/")) continue;
        const auto kind = Formats::kind(QFileInfo(path).suffix());
        // Files whose suffix is no known media kind are passed over.
        if (!kind) continue;
        const Rows rows = MetadataLoader::details(PhotoItem(path, *kind, QFileInfo(path).size(), 0));
        // One panel serves all files, so labels left from a photo with more rows are part of what
        // is checked.
        p.panel.setDetails(rows);
        EXPECT_EQ(p.panel.overlappingDetailLabels(), 0) << path.toStdString();
        for (size_t i = 0; i < rows.size(); ++i) {
            // Whole up to 170 points, and inside the panel's insets.
            const OneLineLabel* value = p.panel.detailLabels()[i].second;
            // Short values get the width they ask for: one needing 120 points gets at least 120,
            // one needing 300 gets 170.
            EXPECT_GE(value->width(), std::min(value->sizeHint().width(), 170)) << path.toStdString();
            EXPECT_LE(value->width(), 170);
            // QRect's right is the last column inside, hence the + 1; the value must end by 268.
            EXPECT_LE(value->geometry().right() + 1, 282 - 14) << path.toStdString();
        }
        ++photos;
    }
    // An empty or wrong folder would pass the loop without checking anything, so a minimum number
    // of photos is required.
    EXPECT_GT(photos, 20);
}

TEST(InfoPanel, HistogramBarsFillTheirSlotsWithAOnePointMinimum) {
    std::vector<float> bins(64, 0.5f);
    bins[0] = 0;
    bins[63] = 1;
    const auto bars = HistogramView::bars(bins, QSizeF(252, 90));
    ASSERT_EQ(bars.size(), 64u);
    // An inset of 8 on both sides leaves 252 − 16 = 236 points for 64 slots; one point of each
    // slot is the gap, so the bar is 2.6875 wide.
    EXPECT_DOUBLE_EQ(bars[1].left() - bars[0].left(), 3.6875);  // 236 / 64
    EXPECT_DOUBLE_EQ(bars[1].width(), 2.6875);
    EXPECT_DOUBLE_EQ(bars[0].left(), 8);
    // An empty bin still draws a line one point high.
    EXPECT_DOUBLE_EQ(bars[0].height(), 1);
    // A full bin takes the whole height inside the insets, 90 − 16 = 74. All bars stand on the
    // same base line at 82.
    EXPECT_DOUBLE_EQ(bars[63].height(), 74);
    EXPECT_DOUBLE_EQ(bars[63].bottom(), 82);
    EXPECT_DOUBLE_EQ(bars[5].bottom(), 82);
    // 500 bins in 236 points: each bar keeps a width of one point.
    EXPECT_DOUBLE_EQ(HistogramView::bars(std::vector<float>(500, 1), QSizeF(252, 90))[7].width(), 1);
    EXPECT_TRUE(HistogramView::bars({}, QSizeF(252, 90)).empty());
}

TEST(TagPill, ShowsTheColourAndNumberOrNoTagWithAHollowBar) {
    const auto saved = Prefs::shared().colour(4);
    Prefs::shared().setColour({"Green", 0x34C759}, 4);
    TagPill pill;
    EXPECT_EQ(pill.text(), "No tag");
    // No colour at all, rather than a grey one, is what marks the hollow bar.
    EXPECT_FALSE(pill.barColour());
    EXPECT_EQ(pill.sizeHint().height(), 26);
    const int untagged = pill.sizeHint().width();
    pill.set(4);
    EXPECT_EQ(pill.text(), "Green · 4");
    EXPECT_EQ(pill.barColour(), QColor(0x34, 0xC7, 0x59));
    EXPECT_GT(pill.sizeHint().width(), untagged);  // its width follows the text
    // Going back to 0 must also drop the colour of the tag before it.
    pill.set(0);
    EXPECT_EQ(pill.text(), "No tag");
    EXPECT_FALSE(pill.barColour());
    if (saved) Prefs::shared().setColour(*saved, 4);
}
