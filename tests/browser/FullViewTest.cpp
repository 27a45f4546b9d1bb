/*
 * Drives the full view through a pipeline under the test's control: showing a photo files requests
 * for its preview and, when zoomed in far enough, for the full image, and the test calls the
 * stored callbacks in whatever order it wants to examine. What is asserted is then the view's own
 * state: image, document size, zoom label, buttons and the video player. The stage is resized and
 * laid out by hand, so its sizes are known numbers. Both cached lookups and the histogram answer
 * at once, while previews and full images wait.
 */
#include "TestFolder.h"
#include "browser/FullView.h"
#include "controls/FlatButton.h"
#include <QLayout>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A pipeline that answers when the test says so.
struct FakeImages {
    // Keyed by path. A path without an entry gives a null image, which stands for nothing cached.
    std::map<QString, QImage> previews, thumbs;
    // Requests stay here in the order they were made, even once answered. The size therefore
    // counts requests, and one callback can be called a second time to play a late answer.
    std::vector<std::pair<PhotoRef, FullViewServices::ImageDone>> pendingPreviews, pendingFulls;
    std::vector<int> previewSizes;
    FullViewServices services() {
        FullViewServices s;
        s.cachedPreview = [this](const PhotoItem& p) { return previews.count(p.path) ? previews[p.path] : QImage(); };
        s.cachedThumbnail = [this](const PhotoItem& p) { return thumbs.count(p.path) ? thumbs[p.path] : QImage(); };
        s.preview = [this](const PhotoRef& photo, int maxPixel, int, FullViewServices::ImageDone done) {
            previewSizes.push_back(maxPixel);
            pendingPreviews.push_back({photo, std::move(done)});
        };
        s.full = [this](const PhotoRef& photo, FullViewServices::ImageDone done) {
            pendingFulls.push_back({photo, std::move(done)});
        };
        // The same 64 non-zero bins for each image, so bins that are not empty show that a
        // histogram has arrived, whatever its picture.
        s.histogram = [](const QImage&) { return std::vector<float>(64, 0.5f); };
        return s;
    }
};

// A width and height of 0 play a photo whose size could not be read.
PhotoRef still(const QString& name, int w, int h, int orientation = 1) {
    auto p = makePhoto("/photos/" + name, MediaKind::jpeg, 1, 0);
    p->pixelWidth = w;
    p->pixelHeight = h;
    p->orientation = orientation;
    return p;
}

// A full view that is laid out but not on screen: its backing scale is 2.
struct Stage {
    FakeImages images;
    // Declared after the images because members are built in order and the services capture a
    // pointer to them.
    FullView view{images.services()};
    // The panel takes 282 points of the width and the bars 97 of the height, so the default window
    // leaves a stage of 1000 × 803.
    explicit Stage(QSize size = QSize(1282, 900)) {
        view.resize(size);
        // Without a show there is no layout pass, so it is forced here, and the posted events are
        // delivered before a test measures anything.
        view.layout()->activate();
        QCoreApplication::sendPostedEvents();
    }
};
}  // namespace

TEST(FullView, ThumbnailThenPreviewThenFullResolutionWhenZoomedIn) {
    Stage s;
    std::vector<QString> sources;
    s.view.onDecoded = [&](double, const QString& what) { sources.push_back(what); };
    const QImage thumb(448, 299, QImage::Format_RGB32), preview(3400, 2267, QImage::Format_RGB32),
        full(6000, 4000, QImage::Format_RGB32);
    auto photo = still("a.jpg", 6000, 4000);
    s.images.thumbs[photo->path] = thumb;
    s.view.display(photo);
    // Copies of a QImage share their cache key until one is changed, so equal keys mean the very
    // same picture without comparing pixels.
    EXPECT_EQ(s.view.canvas->contents().cacheKey(), thumb.cacheKey());
    // The thumbnail is only drawn on the canvas; the view's image stays null until something
    // better arrives.
    EXPECT_TRUE(s.view.image.isNull());
    ASSERT_EQ(s.images.pendingPreviews.size(), 1u);
    s.images.pendingPreviews[0].second(preview, 40);
    EXPECT_EQ(s.view.image.cacheKey(), preview.cacheKey());
    EXPECT_TRUE(s.images.pendingFulls.empty());  // Fill needs no more than the preview

    // 50 %: 3000 shown pixels, the preview suffices; 66 %: 3960 > 3400 × 1.08.
    s.view.setZoom({false, 3, {}});
    EXPECT_TRUE(s.images.pendingFulls.empty());
    // The limit is 3400 × 1.08 = 3672 pixels: level 3 stays below it with 3000, level 4 goes past
    // it.
    s.view.setZoom({false, 4, {}});
    ASSERT_EQ(s.images.pendingFulls.size(), 1u);
    // Already true while the request is still waiting, before the full image is there.
    EXPECT_TRUE(s.view.showingFull);
    s.images.pendingFulls[0].second(full, 900);
    EXPECT_EQ(s.view.image.cacheKey(), full.cacheKey());
    // A late preview never replaces the full-resolution image.
    s.images.pendingPreviews[0].second(preview, 40);
    EXPECT_EQ(s.view.image.cacheKey(), full.cacheKey());
    // Neither the thumbnail nor the late preview is reported, so the list holds two entries.
    EXPECT_EQ(sources, (std::vector<QString>{"decoded", "full resolution"}));
}

TEST(FullView, LateImagesForAnotherPhotoAreDroppedAndCachedPreviewsShowAtOnce) {
    Stage s;
    auto first = still("a.jpg", 6000, 4000), second = still("b.jpg", 6000, 4000);
    const QImage cached(2000, 1333, QImage::Format_RGB32);
    s.images.previews[second->path] = cached;
    std::vector<std::pair<double, QString>> decoded;
    s.view.onDecoded = [&](double ms, const QString& what) { decoded.push_back({ms, what}); };
    s.view.display(first);
    s.view.display(second);
    EXPECT_EQ(s.view.image.cacheKey(), cached.cacheKey());
    // The first request belongs to the photo no longer shown, so its answer must change neither
    // the image nor the reports.
    s.images.pendingPreviews[0].second(QImage(3400, 2267, QImage::Format_RGB32), 50);
    EXPECT_EQ(s.view.image.cacheKey(), cached.cacheKey());
    // The cached preview is reported with 0 ms, since nothing was decoded for it.
    EXPECT_EQ(decoded, (std::vector<std::pair<double, QString>>{{0, "cached"}}));
}

TEST(FullView, DocumentSizeOrientationAndPreviewSizes) {
    Stage s;
    s.view.display(still("turned.jpg", 6000, 4000, 6));
    EXPECT_EQ(s.view.docSize, QSizeF(2000, 3000));  // 2x backing scale, turned a quarter
    s.view.display(still("unknown.jpg", 0, 0));
    EXPECT_EQ(s.view.docSize, QSizeF(1500, 1000));  // 3000 × 2000 pixels until the preview

    Stage small(QSize(500 + 282, 400 + 97));
    EXPECT_EQ(small.view.stage->size(), QSize(500, 400));
    // At scale 2 the 500 points are 1000 pixels, less than the 1600 asked for; the 2000 points
    // below are 4000, more than the 3400 asked for.
    EXPECT_EQ(small.view.previewPixels(), 1600);
    Stage large(QSize(2000 + 282, 1200 + 97));
    EXPECT_EQ(large.view.previewPixels(), 3400);
}

TEST(FullView, PinchLeavesItsPercentUntilTheNextPhotoAndTheNearestLevelAfter) {
    struct Case {
        double magnification;
        QString label;
        int nearest;
    } cases[] = {{1.27, "127%", 6}, {0.29, "29%", 1}};
    for (const Case& c : cases) {
        Stage s;
        s.view.display(still("a.jpg", 6000, 4000));
        s.view.scroll->setMagnification(c.magnification, QPointF(100, 100));
        // Called by hand because no real gesture ends here; the odd percentage stays, and only the
        // index moves to the nearest level.
        s.view.liveMagnifyEnded();
        EXPECT_EQ(s.view.zoomText(), c.label);
        EXPECT_EQ(s.view.zoom().index, c.nearest);
        EXPECT_FALSE(s.view.zoom().fit);
        // The next photo takes the level itself: after 127% it opens at 150%, after 29% at 25%.
        s.view.display(still("b.jpg", 6000, 4000));
        EXPECT_EQ(s.view.zoomText(), QString::number(FullView::zooms[c.nearest]) + "%");
        EXPECT_NEAR(s.view.scroll->magnification(), FullView::zooms[c.nearest] / 100.0, 1e-9);
    }
}

TEST(FullView, AStageLeftEmptyOffersNoZoom) {
    for (bool thumbnail : {false, true}) {
        SCOPED_TRACE(thumbnail);
        Stage s;
        const PhotoRef raw = still("a.cr2", 6000, 4000);
        if (thumbnail) s.images.thumbs[raw->path] = QImage(60, 40, QImage::Format_RGB32);
        s.view.display(raw);
        EXPECT_TRUE(s.view.canZoom());  // while its preview is on its way
        ASSERT_EQ(s.images.pendingPreviews.size(), 1u);
        s.images.pendingPreviews[0].second(QImage(), 5);  // no usable preview
        // With a thumbnail there is still a picture to zoom, so the controls stay; without one the
        // stage is empty and they go.
        EXPECT_EQ(s.view.canZoom(), thumbnail);
        EXPECT_EQ(s.view.zoomText().isEmpty(), !thumbnail);
        EXPECT_EQ(s.view.info->fitButton->isEnabled(), thumbnail);
        EXPECT_EQ(s.view.info->fitButton->isOn(), thumbnail);
        // The next photo offers it again.
        s.view.display(still("b.jpg", 6000, 4000));
        EXPECT_TRUE(s.view.canZoom());
        EXPECT_TRUE(s.view.info->fitButton->isEnabled());
        EXPECT_TRUE(s.view.info->fitButton->isOn());
    }
}

TEST(FullView, FillLabelPanningAndCentring) {
    Stage s;
    EXPECT_EQ(s.view.zoomText(), "Fill");  // nothing laid out yet
    s.view.display(still("a.jpg", 6000, 4000));
    EXPECT_TRUE(s.view.zoomText().startsWith(QStringLiteral("Fill \u00B7 ")));
    EXPECT_FALSE(s.view.canPan());
    s.view.setZoom({false, 6, {}});  // 150 %
    EXPECT_TRUE(s.view.canPan());
    // The next photo at 150 % is centred on its middle.
    s.view.display(still("b.jpg", 6000, 4000));
    // The document is 3000 × 2000 points at scale 2, so its middle is (1500, 1000); one point is
    // allowed for rounding.
    EXPECT_NEAR(s.view.scroll->visibleDocumentRect().center().x(), 1500, 1);
    EXPECT_NEAR(s.view.scroll->visibleDocumentRect().center().y(), 1000, 1);
    // A photo smaller than the stage stays centred and cannot be panned.
    s.view.display(still("small.jpg", 400, 300));
    EXPECT_FALSE(s.view.canPan());
    // At 150% the photo takes 300 × 225 points, well inside the stage, so this must not move it.
    s.view.scroll->panBy(QPointF(300, 300));
    const QRect canvas = s.view.canvas->geometry();
    EXPECT_NEAR(canvas.center().x(), s.view.scroll->clipSize().width() / 2, 1);
}

TEST(FullView, ShowingTheSamePhotoAgainKeepsItsImageAndZoom) {
    Stage s;
    auto photo = still("a.jpg", 6000, 4000);
    s.view.display(photo);
    s.images.pendingPreviews[0].second(QImage(3400, 2267, QImage::Format_RGB32), 1);
    const qint64 shown = s.view.image.cacheKey();
    const int token = s.view.detailsToken;
    // The view holds the same photo object, so the new tag has to reach the pill without the
    // picture being loaded again.
    photo->tag = 3;
    s.view.display(photo);
    EXPECT_EQ(s.view.image.cacheKey(), shown);
    EXPECT_EQ(s.view.detailsToken, token);
    EXPECT_EQ(s.images.pendingPreviews.size(), 1u);
    EXPECT_FALSE(s.view.pill->text().isEmpty());
}

TEST(FullView, APhotoWithoutPreviewOrSizeShowsItsOwnHistogramAndOneZoomFigure) {
    Stage s;
    QStringList announced;  // what the bar shows: the text at each zoom change
    // Reads the label inside the signal, so a signal sent before the zoom is up to date would
    // leave an old figure in the list.
    QObject::connect(&s.view, &FullView::zoomChanged, [&] { announced << s.view.zoomText(); });
    s.view.display(still("a.jpg", 6000, 4000));
    s.images.pendingPreviews[0].second(QImage(3400, 2267, QImage::Format_RGB32), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.view.info->histogram->bins.empty(); }, 2000));

    // No preview for the next photo: the histogram is empty, not the last photo's.
    s.view.display(still("broken.jpg", 6000, 4000));
    s.images.pendingPreviews[1].second(QImage(), 1);
    // Leaves time for a histogram of the previous photo to turn up late.
    QTest::qWait(50);
    EXPECT_TRUE(s.view.info->histogram->bins.empty());

    // No readable size: laid out as 3000 x 2000 until the preview tells its own size, and
    // then the magnification and every label follow that size at once.
    s.view.display(still("unknown.jpg", 0, 0));
    s.images.pendingPreviews[2].second(QImage(400, 300, QImage::Format_RGB32), 1);
    // 400 × 300 pixels at scale 2; Fill then enlarges it to the tighter of the two sides, here the
    // width.
    EXPECT_EQ(s.view.docSize, QSizeF(200, 150));
    ASSERT_FALSE(announced.isEmpty());
    EXPECT_EQ(announced.last().toStdString(), s.view.zoomText().toStdString());
    EXPECT_NEAR(s.view.scroll->magnification(),
                std::min(s.view.scroll->width() / 200.0, s.view.scroll->height() / 150.0), 1e-9);
}

TEST(FullView, AVideoShowsTheDecodersFrameAndOneThatCannotPlaySaysSo) {
    Stage s;
    auto clip = makePhoto(sample("broken/truncated_atom_poc.mov"), MediaKind::video, 1, 0);
    const QImage frame(640, 360, QImage::Format_RGB32);
    s.images.thumbs[clip->path] = frame;
    s.view.display(clip);
    EXPECT_TRUE(s.view.player->isVisibleTo(&s.view));
    EXPECT_TRUE(s.view.player->showsPoster());
    // The tag pill keeps clear of the player's controls, and goes back down for a still.
    const int stageBottom = s.view.stage->height();
    // QRect's bottom is the last row inside, hence the + 1. The pill keeps 14 points above the
    // controls, or above the stage's edge for a still.
    EXPECT_EQ(s.view.pill->geometry().bottom() + 1, stageBottom - 14 - s.view.player->controlsHeight());
    ASSERT_EQ(s.images.pendingPreviews.size(), 1u);  // the screen-sized frame is on its way
    // The decoder reports its failure later, through the event loop, so the test waits for the
    // message.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.view.player->message().isEmpty(); }, 10000));
    EXPECT_EQ(s.view.player->message(), VideoPlayerView::cannotPlayText());
    s.view.player->togglePlay();  // nothing to play: nothing happens
    QTest::qWait(200);
    EXPECT_FALSE(s.view.player->isPlaying());
    s.view.display(nullptr);
    EXPECT_TRUE(s.view.player->message().isEmpty());
    s.view.display(still("a.jpg", 600, 400));
    EXPECT_EQ(s.view.pill->geometry().bottom() + 1, stageBottom - 14);
}
