#include "platform/Queues.h"
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <thread>

TEST(PostTo, WorkForAReceiverThatHasGoneIsDropped) {
    QObject kept;
    auto* gone = new QObject;
    const QPointer<QObject> live(&kept), closed(gone);  // taken on the main thread
    int ran = 0;
    std::thread worker([&] {
        postTo(live, [&] { ran += 1; });
        postTo(closed, [&] { ran += 10; });
    });
    worker.join();
    delete gone;  // before the main thread gets to the posted work
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
}
