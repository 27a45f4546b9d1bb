// The decoder's pixel budget: what is in flight never exceeds it, a decode larger than all of
// it runs alone, and the first in line is not starved by smaller ones passing it.
#include "TestFolder.h"
#include "imaging/Decoder.h"
#include "imaging/PixelBudget.h"

#include <QImage>
#include <QThreadPool>
#include <atomic>
#include <mutex>
#include <optional>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

TEST(PixelBudget, ManyDecodesAtOnceStayWithinIt) {
    PixelBudget budget(100);
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    std::atomic<int> inside{0}, mostInside{0};
    for (int i = 0; i < 40; ++i) {
        pool.start([&, i] {
            const auto ticket = budget.take(i % 5 == 0 ? 60 : 15);
            mostInside = std::max(mostInside.load(), ++inside);
            EXPECT_LE(budget.inUse(), 100);
            std::this_thread::sleep_for(2ms);
            --inside;
        });
    }
    pool.waitForDone();
    EXPECT_EQ(budget.inUse(), 0);
    EXPECT_LE(budget.peak(), 100);
    EXPECT_GT(mostInside.load(), 1);  // small ones do run side by side
}

TEST(PixelBudget, OneLargerThanAllOfItRunsAloneAndIsNotPassed) {
    PixelBudget budget(100);
    std::optional<PixelBudget::Ticket> small(budget.take(30));
    std::atomic<bool> hugeRunning{false}, laterRan{false};
    std::thread huge([&] {
        const auto ticket = budget.take(500);  // more than the whole budget: taken as all of it
        hugeRunning = true;
        EXPECT_EQ(budget.inUse(), 100);
        std::this_thread::sleep_for(20ms);
        hugeRunning = false;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(hugeRunning);  // waits for the small one
    // A later small one would fit beside the first, but not beside the huge one waiting.
    std::thread later([&] {
        const auto ticket = budget.take(30);
        EXPECT_FALSE(hugeRunning);
        laterRan = true;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(laterRan);
    small.reset();
    huge.join();
    later.join();
    EXPECT_TRUE(laterRan);
    EXPECT_EQ(budget.peak(), 100);
}

TEST(PixelBudget, WhatTheUserWaitsForGoesBeforeQueuedThumbnails) {
    PixelBudget budget(100);
    std::optional<PixelBudget::Ticket> running(budget.take(80));
    std::vector<const char*> order;
    std::mutex orderLock;
    const auto waiter = [&](const char* name, bool urgent) {
        return std::thread([&, name, urgent] {
            std::optional<PixelBudget::Urgent> mark;
            if (urgent) mark.emplace();
            const auto ticket = budget.take(60);
            std::lock_guard guard(orderLock);
            order.push_back(name);
        });
    };
    std::thread thumbnail = waiter("thumbnail", false);
    std::this_thread::sleep_for(20ms);
    std::thread preview = waiter("preview", true);
    std::this_thread::sleep_for(20ms);
    running.reset();
    thumbnail.join();
    preview.join();
    EXPECT_EQ(order, (std::vector<const char*>{"preview", "thumbnail"}));
}

TEST(PixelBudget, DecodesTakeTheirPixelsFromTheSharedBudget) {
    TestFolder dir;
    QImage big(4000, 3000, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    const QString path = dir.file("big.png");
    ASSERT_TRUE(big.save(path));
    big = QImage();
    const DecodedImage d = Decoder::decode(path, MediaKind::png, std::nullopt, 448);
    EXPECT_EQ(d.image.size(), QSize(500, 375));  // read at an eighth, within 25 % of 448
    // A PNG decodes whole: its 48 MB went through the budget, and nothing is left taken.
    EXPECT_GE(PixelBudget::shared().peak(), qint64(4000) * 3000 * 4);
    EXPECT_EQ(PixelBudget::shared().inUse(), 0);
}
