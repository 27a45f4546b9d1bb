// Quitting while photos are copied: the user is asked first, and "Stop and Quit" quits only
// once the file in hand is whole, leaving no partial file under a real name.
#include "app/AppDelegate.h"
#include "controls/DarkAppearance.h"
#include "fileops/TransferJob.h"
#include "TestFolder.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace {
// The real file system with every write held up a little, so a copy is still running
// while the test asks to quit.
class SlowFileSystem : public FileSystem {
public:
    int write(int fd, const void* data, std::size_t size) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        return FileSystem::write(fd, data, size);
    }
};

QMessageBox* question() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

void press(QMessageBox* box, const QString& button) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == button) b->click();
}
}  // namespace

TEST(TransferQuit, AsksThenQuitsOnlyOnceTheFileInHandIsWhole) {
    DarkAppearance::apply(*qApp);  // as the program looks: the question's buttons show their whole titles
    TestFolder dir;
    const QString dst = dir.mkdir("dst");
    QStringList photos;
    for (int n = 1; n <= 4; ++n) photos << dir.write(QString("src/IMG_%1.JPG").arg(n), QByteArray(4 << 20, char('a' + n)));
    AppDelegate delegate;
    int quits = 0;
    delegate.quitGuard().quit = [&quits] { ++quits; };
    EXPECT_TRUE(delegate.quitGuard().applicationShouldTerminate());  // nothing running: quit at once

    SlowFileSystem fs;
    TransferJob job({photos, dst, false, true});
    QSignalSpy finished(&job, &TransferJob::finished);
    QSignalSpy stopAsked(&job, &TransferJob::stopAsked);
    job.start(fs);
    EXPECT_FALSE(delegate.quitGuard().applicationShouldTerminate());
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->text(), "Photos are being copied");
    QTest::qWait(50);
    for (QAbstractButton* b : question()->buttons())
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    EXPECT_FALSE(delegate.quitGuard().applicationShouldTerminate());  // asked again: still one question
    press(question(), "Keep Copying");
    QTest::qWait(20);
    EXPECT_TRUE(job.isRunning());
    EXPECT_EQ(quits, 0);

    EXPECT_FALSE(delegate.quitGuard().applicationShouldTerminate());
    press(question(), "Stop and Quit");
    EXPECT_EQ(quits, 0);  // not before the file in hand is finished
    // Told at once, so that its sheet can say the program quits after this file.
    ASSERT_EQ(stopAsked.size(), 1);
    EXPECT_EQ(stopAsked[0][0].value<TransferJob::StopReason>(), TransferJob::StopReason::quitting);
    EXPECT_TRUE(job.isRunning());
    ASSERT_TRUE(finished.wait(20000));
    QTest::qWait(20);
    EXPECT_EQ(quits, 1);
    const QStringList left = QDir(dst).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_LT(left.size(), photos.size());
    for (const QString& name : left) {
        EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
        EXPECT_EQ(QFileInfo(dst + "/" + name).size(), 4 << 20) << name.toStdString();
    }
}
