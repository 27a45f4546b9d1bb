#include "BrowserFixture.h"
#include "browser/FullView.h"
#include "browser/FullViewBar.h"
#include "browser/StatusLine.h"
#include "controls/FigureLabel.h"
#include "controls/UiFont.h"
#include "library/Prefs.h"
#include <QImage>
#include <QLabel>
#include <cmath>
#include <optional>

namespace {
// The percentage the photo is drawn at, read from the canvas's size on the stage; none
// while the scroll view does not show (a GIF or a video).
std::optional<int> drawnPercent(const FullView& full) {
    if (full.scroll->isHidden() || !full.item) return std::nullopt;
    return int(std::lround(full.scroll->magnification() * 100));
}
}  // namespace

TEST(BrowserZoomFigures, TheBarAndTheStatusLineShowTheMagnificationDrawn) {
    Prefs::shared().setSortKey(SortKey::name);
    TestFolder folder;
    // Listed by name in the order the rows below step through them.
    QFile::copy(sample("jpeg/o1_Google_Pixel8Pro_subsec_offset_8x8.jpg"), folder.file("1-tiny.jpg"));
    QFile::copy(sample("other/animated_40frames.gif"), folder.file("2-animation.gif"));
    QFile::copy(sample("jpeg/o6_Samsung_SM-J327T1_subsec.jpg"), folder.file("3-ordinary.jpg"));
    QFile::copy(sample("video/Android_6.0.1_1080p.mp4"), folder.file("4-video.mp4"));
    // A panorama many times wider than the stage: Fill goes below the scroll view's 10 %.
    QImage huge(24000, 600, QImage::Format_Grayscale8);
    huge.fill(90);
    ASSERT_TRUE(huge.save(folder.file("5-huge.png")));
    Window w(folder.path(), 5);
    w.key(Qt::Key_Return);
    ASSERT_EQ(w.b->state->mode(), ViewMode::full);
    FullView* full = w.full();
    EXPECT_TRUE(qobject_cast<FigureLabel*>(w.b->findChild<FullViewBar*>()->zoomLabel()));
    if (!full->zoom().fit) w.key('z');

    struct Row {
        QString name;
        std::optional<int> fillPercent;  // the figure expected in Fill; none for no figure
    };
    const Row rows[] = {
        {"1-tiny.jpg", 600},  // held at the scroll view's largest magnification
        {"2-animation.gif", std::nullopt},
        {"3-ordinary.jpg", {}},
        {"4-video.mp4", std::nullopt},
        {"5-huge.png", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        ASSERT_EQ(w.name(w.b->state->current()), row.name);
        QCoreApplication::processEvents();
        const std::optional<int> drawn = drawnPercent(*full);
        const QString status = w.b->findChild<StatusLine*>()->leftText();
        const QString label = w.b->findChild<FullViewBar*>()->zoomLabel()->text();
        if (!drawn) {
            EXPECT_EQ(label.toStdString(), "");
            EXPECT_FALSE(status.contains('%')) << status.toStdString();
            EXPECT_TRUE(status.endsWith(QStringLiteral(" of 5"))) << status.toStdString();
        } else {
            if (row.fillPercent) {
                EXPECT_EQ(*drawn, *row.fillPercent);
            }
            const QString fill = QStringLiteral("Fill \u00B7 ") + QString::number(*drawn) + "%";
            EXPECT_EQ(label.toStdString(), fill.toStdString());
            EXPECT_TRUE(status.endsWith(QStringLiteral("   \u00B7   ") + fill)) << status.toStdString();
            // The canvas on the stage is the photo at that magnification.
            EXPECT_NEAR(full->canvas->width(), full->docSize.width() * full->scroll->magnification(), 1);
            // One level up from Fill's neighbour is a table level, drawn as such.
            w.key('+');
            ASSERT_TRUE(drawnPercent(*full));
            EXPECT_EQ(w.b->findChild<FullViewBar*>()->zoomLabel()->text().toStdString(), std::to_string(*drawnPercent(*full)) + "%");
            EXPECT_TRUE(w.b->findChild<StatusLine*>()->leftText().endsWith(w.b->findChild<FullViewBar*>()->zoomLabel()->text()));
            w.key('z');
            EXPECT_EQ(w.b->findChild<FullViewBar*>()->zoomLabel()->text().toStdString(), fill.toStdString());
        }
        w.key(Qt::Key_Right);
    }
    // The huge panorama is drawn below 10 %, and says so.
    const std::optional<int> last = drawnPercent(*full);
    ASSERT_TRUE(last);
    EXPECT_LT(*last, 10);
}

TEST(BrowserZoomFigures, TheZoomLabelsDigitsAllTakeOneWidth) {
    const QFontMetricsF metrics(UiFont::font(12.5));
    const qreal width = FigureLabel::textWidth(QStringLiteral("Fill \u00B7 11%"), metrics);
    for (const char* text : {"Fill \u00B7 88%", "Fill \u00B7 40%", "Fill \u00B7 07%"})
        EXPECT_DOUBLE_EQ(FigureLabel::textWidth(QString::fromUtf8(text), metrics), width) << text;
}
