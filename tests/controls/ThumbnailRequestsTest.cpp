#include "controls/ThumbnailRequests.h"
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {
struct FakePipeline {
    struct Pending {
        PhotoRef photo;
        int priority;
        ThumbnailRequests::Done done;
    };
    std::vector<Pending> pending;
    std::vector<QString> handedOver;
    bool answerAtOnce = false;
    ThumbnailRequests::Submit submit() {
        return [this](const PhotoRef& p, int priority, ThumbnailRequests::Done done) {
            handedOver.push_back(p->name);
            if (answerAtOnce) done(QImage(1, 1, QImage::Format_RGB32));
            else pending.push_back({p, priority, std::move(done)});
        };
    }
    void finishFirst() {
        auto p = std::move(pending.front());
        pending.erase(pending.begin());
        p.done(QImage(1, 1, QImage::Format_RGB32));
    }
};
PhotoRef photo(const QString& name) { return makePhoto("/f/" + name, MediaKind::jpeg, 1, 0); }
}  // namespace

TEST(ThumbnailRequests, ScreenFirstAndScrolledAwayRequestsNeverReachThePipeline) {
    FakePipeline pipeline;
    ThumbnailRequests requests(pipeline.submit(), 2);
    std::vector<QString> delivered;
    auto note = [&](QString n) { return [&, n](const QImage&) { delivered.push_back(n); }; };
    requests.request(photo("a"), 4, note("a"));
    requests.request(photo("b"), 4, note("b"));
    const auto prefetch = requests.request(photo("p"), -4, note("p"));
    const auto goneC = requests.request(photo("c"), 4, note("c"));
    requests.request(photo("d"), 4, note("d"));
    EXPECT_EQ(pipeline.handedOver, (std::vector<QString>{"a", "b"}));
    EXPECT_EQ(requests.waiting(), 3);

    requests.drop(goneC);  // its cell scrolled away
    pipeline.finishFirst();
    pipeline.finishFirst();
    // Shown cells go before prefetches; the dropped one was never handed over.
    EXPECT_EQ(pipeline.handedOver, (std::vector<QString>{"a", "b", "d", "p"}));
    EXPECT_EQ(delivered, (std::vector<QString>{"a", "b"}));
    requests.drop(prefetch);  // already handed over: runs on
    pipeline.finishFirst();
    pipeline.finishFirst();
    EXPECT_EQ(delivered, (std::vector<QString>{"a", "b", "d", "p"}));
    EXPECT_EQ(requests.inFlight(), 0);

    // A larger screen raises the limit: what waited is handed over at once, shown cells
    // first; a lower limit lets what is in flight finish.
    for (const char* n : {"e", "f", "g", "h"}) requests.request(photo(n), 4, note(n));
    requests.request(photo("q"), -4, note("q"));
    requests.setMaxInFlight(5);
    EXPECT_EQ(pipeline.handedOver, (std::vector<QString>{"a", "b", "d", "p", "e", "f", "g", "h", "q"}));
    requests.setMaxInFlight(1);
    requests.request(photo("i"), 4, note("i"));
    EXPECT_EQ(requests.inFlight(), 5);
    EXPECT_EQ(requests.waiting(), 1);
    for (int i = 0; i < 5; ++i) pipeline.finishFirst();
    EXPECT_EQ(pipeline.handedOver.back(), "i");
    EXPECT_EQ(requests.inFlight(), 1);
}

TEST(ThumbnailRequests, ResetForgetsLateAnswersAndImmediateAnswersKeepFlowing) {
    FakePipeline pipeline;
    ThumbnailRequests requests(pipeline.submit(), 1);
    int delivered = 0;
    requests.request(photo("old"), 4, [&](const QImage&) { ++delivered; });
    requests.reset();  // a new folder: the pipeline dropped its waiting completions
    requests.request(photo("new"), 4, [&](const QImage&) { ++delivered; });
    EXPECT_EQ(pipeline.handedOver.size(), 2u);
    pipeline.finishFirst();  // the old folder's answer arrives late
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(requests.inFlight(), 1);

    // The pipeline drops its waiting requests uncalled: their places are freed.
    pipeline.pending.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.inFlight(), 0);
    requests.request(photo("after"), 4, [&](const QImage&) { ++delivered; });
    EXPECT_EQ(pipeline.handedOver.back(), "after");

    FakePipeline cached;
    cached.answerAtOnce = true;
    ThumbnailRequests fromMemory(cached.submit(), 1);
    for (int i = 0; i < 500; ++i) fromMemory.request(photo(QString::number(i)), 4, [&](const QImage&) { ++delivered; });
    EXPECT_EQ(delivered, 500);
    EXPECT_EQ(fromMemory.inFlight(), 0);
}
