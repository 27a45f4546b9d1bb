// The mount watch as card watching and the lists of volumes see it: visible volumes only,
// one comparison per burst of changes, and a volume mounted again at the same place seen
// as gone and back.
#include "platform/MountWatcher.h"
#include "FakeVolumes.h"
#include "TestFolder.h"
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QStringList roots(const QSignalSpy& spy) {
    QStringList out;
    for (const QList<QVariant>& args : spy) out << args.at(0).toString();
    return out;
}
}  // namespace

TEST(MountWatcher, ReportsVisibleVolumesOncePerBurstAndARemountAsGoneAndBack) {
    TestFolder dir;
    FakeVolumes fake;
    const QString card = QDir(dir.mkdir("card")).canonicalPath();
    const QString stick = QDir(dir.mkdir("stick")).canonicalPath();
    const QString system = QDir(dir.mkdir("system")).canonicalPath();
    fake.add(stick, "STICK");
    MountWatcher watcher;  // the stick was there before: not reported
    QSignalSpy mounted(&watcher, &MountWatcher::mounted), unmounted(&watcher, &MountWatcher::unmounted),
        changed(&watcher, &MountWatcher::changed);

    // A burst: a card and a system mount come, each change marked; one round reports them.
    fake.add(card, "EOS_DIGITAL");
    watcher.tableChanged();
    fake.add(system, "SYSTEM").hidden = true;
    watcher.tableChanged();
    watcher.tableChanged();
    EXPECT_TRUE(mounted.isEmpty());  // not before the burst has settled
    ASSERT_TRUE(changed.wait(2000));
    QTest::qWait(2 * MountWatcher::settleMs);
    EXPECT_EQ(roots(mounted), QStringList{card});
    EXPECT_TRUE(unmounted.isEmpty());
    EXPECT_EQ(changed.count(), 1);

    // Taken out and another put in at the same place within one burst: a new mounting.
    fake.remove(card);
    fake.add(card, "OTHER");
    watcher.tableChanged();
    ASSERT_TRUE(changed.wait(2000));
    EXPECT_EQ(roots(unmounted), QStringList{card});
    EXPECT_EQ(roots(mounted), QStringList({card, card}));

    // A change that leaves the visible volumes as they were reports nothing.
    fake.remove(system);
    watcher.tableChanged();
    EXPECT_FALSE(changed.wait(3 * MountWatcher::settleMs));
    EXPECT_EQ(changed.count(), 2);

    fake.remove(stick);
    watcher.tableChanged();
    ASSERT_TRUE(changed.wait(2000));
    EXPECT_EQ(roots(unmounted), QStringList({card, stick}));
}
