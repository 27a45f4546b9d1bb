#include "BrowserFixture.h"
#include "browser/BrowserActions.h"
#include "controls/FlatButton.h"
#include "browser/FullView.h"
#include "browser/FullViewBar.h"
#include "browser/StatusLine.h"
#include "controls/FigureLabel.h"
#include "controls/UiFont.h"
#include "library/Prefs.h"
#include <QAction>
#include <QImage>
#include <QLabel>
#include <cmath>
#include <optional>

namespace {
// The percentage the photo is drawn at, read from the canvas's size on the stage; none
// where nothing can be zoomed (a GIF, a video, an empty stage).
std::optional<int> drawnPercent(const FullView& full) {
    if (!full.canZoom()) return std::nullopt;
    return int(std::lround(full.scroll->magnification() * 100));
}

// Every control that offers to zoom, in the bar (through its commands) and in the panel,
// with whether it is enabled and whether it is marked.
std::vector<std::pair<bool, bool>> zoomControls(Window& w, const FullView& full) {
    auto* actions = w.b->findChild<BrowserActions*>();
    std::vector<std::pair<bool, bool>> out;
    for (BrowserCommand c : {BrowserCommand::zoomIn, BrowserCommand::zoomOut, BrowserCommand::fill})
        out.emplace_back(actions->action(c)->isEnabled(), actions->action(c)->isChecked());
    for (const FlatButton* b : full.info->zoomButtons) out.emplace_back(b->isEnabled(), b->isOn());
    out.emplace_back(full.info->fitButton->isEnabled(), full.info->fitButton->isOn());
    return out;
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
    // A RAW with no preview and no thumbnail to show: an empty stage.
    folder.write("6-unreadable.cr2", QByteArray(4096, 'r'));
    Window w(folder.path(), 6);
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
        {"6-unreadable.cr2", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        ASSERT_EQ(w.name(w.b->state->current()), row.name);
        QCoreApplication::processEvents();
        if (row.name.endsWith(".cr2"))  // until its preview has been given up
            QTest::qWaitFor([&] { return full->zoomText().isEmpty(); }, 5000);
        const std::optional<int> drawn = drawnPercent(*full);
        const QString status = w.b->findChild<StatusLine*>()->leftText();
        const QString label = w.b->findChild<FullViewBar*>()->zoomLabel()->text();
        if (!drawn) {
            EXPECT_EQ(label.toStdString(), "");
            EXPECT_FALSE(status.contains('%')) << status.toStdString();
            EXPECT_TRUE(status.endsWith(QStringLiteral(" of 6"))) << status.toStdString();
            // Nothing offers to zoom, and the keys leave the zoom for the next photo alone.
            for (auto [enabled, marked] : zoomControls(w, *full)) {
                EXPECT_FALSE(enabled);
                EXPECT_FALSE(marked);
            }
            const FullView::Zoom before = full->zoom();
            for (char key : {'+', '-', 'z'}) w.key(key);
            EXPECT_EQ(full->zoom(), before);
        } else {
            if (row.fillPercent) {
                EXPECT_EQ(*drawn, *row.fillPercent);
            }
            const QString fill = QStringLiteral("Fill \u00B7 ") + QString::number(*drawn) + "%";
            EXPECT_EQ(label.toStdString(), fill.toStdString());
            EXPECT_TRUE(status.endsWith(QStringLiteral("   \u00B7   ") + fill)) << status.toStdString();
            // The canvas on the stage is the photo at that magnification.
            EXPECT_NEAR(full->canvas->width(), full->docSize.width() * full->scroll->magnification(), 1);
            for (auto [enabled, marked] : zoomControls(w, *full)) EXPECT_TRUE(enabled);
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
    w.key(Qt::Key_Left);
    const std::optional<int> panorama = drawnPercent(*full);
    ASSERT_TRUE(panorama);
    EXPECT_LT(*panorama, 10);
}

TEST(BrowserZoomFigures, TheZoomLabelsDigitsAllTakeOneWidth) {
    const QFontMetricsF metrics(UiFont::font(12.5));
    const qreal width = FigureLabel::textWidth(QStringLiteral("Fill \u00B7 11%"), metrics);
    for (const char* text : {"Fill \u00B7 88%", "Fill \u00B7 40%", "Fill \u00B7 07%"})
        EXPECT_DOUBLE_EQ(FigureLabel::textWidth(QString::fromUtf8(text), metrics), width) << text;
}
