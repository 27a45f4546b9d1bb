/*
 * Checks the arithmetic of a flow layout, a queue of dialogs, a message pill that fades itself
 * out, and helpers that tie a child's geometry to its parent's. The layout tests are plain sums on
 * an object with no window. The dialog and pill tests show real widgets and let the event loop run
 * through QTest::qWait and qWaitFor, because later sheets, deletions and fades are not finished
 * when a call returns. Each parent widget is declared before the control built on it, so the
 * control is destroyed first.
 */
#include "controls/FillView.h"
#include "controls/FitFlowLayout.h"
#include "controls/Pin.h"
#include "controls/SheetQueue.h"
#include "controls/ToastView.h"
#include "WrappedText.h"
#include <QLabel>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

TEST(FitFlowLayout, OnlyARealChangeOfWidthForcesALayout) {
    FitFlowLayout layout;
    EXPECT_TRUE(layout.shouldInvalidateLayout(QSizeF(500, 300)));  // the first one always
    EXPECT_FALSE(layout.shouldInvalidateLayout(QSizeF(500.5, 300)));
    EXPECT_FALSE(layout.shouldInvalidateLayout(QSizeF(500, 900)));  // height alone
    // A refused width must not be remembered. The comparison is still with 500, so 500.6 differs
    // by 0.6 and counts; had 500.5 been stored above, the difference would be 0.1 and this would
    // fail.
    EXPECT_TRUE(layout.shouldInvalidateLayout(QSizeF(500.6, 300)));
    EXPECT_DOUBLE_EQ(layout.lastWidth(), 500.6);
}

TEST(FitFlowLayout, ItemsFlowInRows) {
    FitFlowLayout layout;  // 170 x 202, spacing 12, insets 12
    // 12 + 510 + 24 + 12 = 558, where three columns fit exactly; one less drops to two. A width of
    // 50 cannot hold a single item, yet the answer stays at one column.
    EXPECT_EQ(layout.columns(12 + 170 * 3 + 12 * 2 + 12), 3);
    EXPECT_EQ(layout.columns(12 + 170 * 3 + 12 * 2 + 11), 2);
    EXPECT_EQ(layout.columns(50), 1);
    // With three columns, item 4 is in the second row and second column: one step is 170 + 12 =
    // 182 across and 202 + 12 = 214 down.
    EXPECT_EQ(layout.itemRect(4, 558), QRectF(12 + 182, 12 + 214, 170, 202));
    EXPECT_DOUBLE_EQ(layout.contentHeight(4, 558), 12 + 202 * 2 + 12 + 12);
    // The band from 0 to 100 meets only the first row, which spans 12 to 214. That row holds items
    // 0 to 2, so the 3 is not the index of the last item.
    EXPECT_EQ(layout.itemsInBand(0, 100, 10, 558), std::make_pair(0, 3));
}

TEST(SheetQueue, ShowsOneSheetAtATimeInOrder) {
    QWidget window;
    window.show();
    SheetQueue sheets(&window);
    auto* first = new QDialog;
    auto* second = new QDialog;
    // Becomes null when the dialog is deleted, which the raw pointer cannot tell. The test never
    // deletes the dialogs itself; a finished one has to go away through the queue.
    QPointer<QDialog> firstAlive(first);
    sheets.present(first);
    sheets.present(second);
    EXPECT_EQ(sheets.current(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(first->windowModality(), Qt::WindowModal);
    first->accept();
    // An assertion that stops the test, since the steps after it make sense only with the second
    // sheet up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheets.current() == second; }, 1000));
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstAlive.isNull(); }, 1000));
    second->reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheets.isShowing(); }, 1000));
}

TEST(SheetQueue, AWithdrawnSheetClosesOrNeverOpens) {
    QWidget window;
    window.show();
    SheetQueue sheets(&window);
    auto* up = new QDialog;
    auto* waiting = new QDialog;
    auto* last = new QDialog;
    QPointer<QDialog> upAlive(up), waitingAlive(waiting);
    int upFinished = 0;
    QObject::connect(up, &QDialog::finished, [&](int result) {
        ++upFinished;
        EXPECT_EQ(result, QDialog::Rejected);
    });
    sheets.present(up);
    sheets.present(waiting);
    sheets.present(last);
    sheets.withdraw(waiting);  // dropped unseen: the one after it is next
    // The sheet on screen is not counted, so only the last one is left.
    EXPECT_EQ(sheets.waiting(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return waitingAlive.isNull(); }, 1000));
    sheets.withdraw(up);
    // Checked without running the event loop: withdrawing the visible sheet emits finished, as a
    // rejection, within the call itself.
    EXPECT_EQ(upFinished, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheets.current() == last; }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return upAlive.isNull(); }, 1000));
    // Passes null while a sheet is up; the call must return normally and leave a live dialog for
    // the accept below.
    sheets.withdraw(nullptr);
    last->accept();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheets.isShowing(); }, 1000));
}

TEST(ToastView, EachMessageRestartsTheWait) {
    QWidget root;
    root.show();
    ToastView toast(&root);
    EXPECT_TRUE(toast.isHidden());
    toast.showMessage("First");
    QTest::qWait(50);
    toast.showMessage("Second");
    EXPECT_EQ(toast.text(), "Second");
    EXPECT_TRUE(toast.isShowing());
    EXPECT_EQ(toast.height(), 34);
}

TEST(ToastView, MessagesInARowFadeOutCompletelyAndTheNextOneShows) {
    QWidget root;
    root.show();
    ToastView toast(&root);
    // An upper bound, not a fixed delay: the 1500 ms leave room for the fade after the hold, and
    // qWaitFor returns as soon as its condition is met.
    const int fadedOut = ToastView::holdMs + 1500;
    // Two in a row: the second restarts the wait, then both are gone for good.
    toast.showMessage("First");
    QTest::qWait(200);  // the fade in has finished
    toast.showMessage("Second");
    EXPECT_TRUE(QTest::qWaitFor([&] { return toast.isHidden(); }, fadedOut));
    // A message during the fade out stays up; the interrupted fade does not hide it.
    toast.showMessage("Third");
    // isShowing turns false when the fade out begins, isHidden turns true only when it has ended.
    // Waiting on the first is what lets the next message arrive in between.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !toast.isShowing(); }, fadedOut));
    QTest::qWait(100);  // the fade out is under way
    toast.showMessage("Fourth");
    // Long enough for a leftover hide from the interrupted fade to strike, but it must stay
    // shorter than the hold, or the fourth message would be leaving by itself.
    QTest::qWait(600);
    EXPECT_TRUE(toast.isShowing());
    EXPECT_FALSE(toast.isHidden());
    EXPECT_EQ(toast.text(), "Fourth");
    EXPECT_TRUE(QTest::qWaitFor([&] { return toast.isHidden(); }, fadedOut));
}

// A message fits the room it is given: one line when it can, else wrapped onto as many
// lines as it needs, every one of them inside the pill; a long one stays up long enough
// to be read, within bounds.
TEST(ToastView, AMessageWiderThanTheRoomWrapsAndIsShownWhole) {
    QWidget root;
    root.resize(600, 400);
    root.show();
    ToastView toast(&root);
    struct Case {
        const char* what;
        QString text;
        bool wraps;
    };
    const QString reason = QStringLiteral("P01.xmp isn’t text that can be read as XMP, so it was left as it was");
    const Case cases[] = {
        {"short", "Selected all 6", false},
        {"two reasons", "2 photos kept their old tag: " + reason + ", " + reason, true},
        {"three reasons and more", "9 photos kept their old tag: " + QStringList(3, reason).join(", ") + ", …", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toast.showMessage(c.text);
        // The message has to be set first, as the size depends on it. The 34 below is the height
        // of a one-line pill, so anything taller has wrapped.
        const QSize size = toast.sizeFor(400);
        toast.setGeometry(QRect(QPoint(100, 20), size));
        const QLabel* label = toast.label();
        EXPECT_LE(size.width(), 400);
        EXPECT_EQ(size.height() > 34, c.wraps) << size.height();
        EXPECT_EQ(label->fontMetrics().horizontalAdvance(c.text) > label->width(), c.wraps);
        EXPECT_GE(label->height(), wrappedHeight(*label));  // no line cut off
        EXPECT_TRUE(toast.rect().contains(label->geometry())) << label->geometry().height();
        EXPECT_EQ(label->text(), c.text);
    }
    EXPECT_EQ(ToastView::holdFor("Selected all 6"), ToastView::holdMs);
    const QString longest = QStringList(3, reason).join(", ");
    EXPECT_GT(ToastView::holdFor(longest), ToastView::holdMs);
    // About 2,000 characters, to reach for the upper bound of 12 seconds; the short message above
    // shows the lower one.
    EXPECT_LE(ToastView::holdFor(longest.repeated(10)), 12'000);
}

TEST(PinAndFill, LooseViewsKeepTheirMinimumWidth) {
    QWidget bar;
    bar.resize(300, 48);
    // Shown before the resize below, because Qt holds back resize events for a hidden widget and
    // the geometry is read at once.
    bar.show();
    auto* strict = new QWidget;
    auto* loose = new QWidget;
    loose->setMinimumWidth(500);
    pin(strict, &bar);
    pinLoose(loose, &bar);
    EXPECT_EQ(strict->geometry(), QRect(0, 0, 300, 48));
    // The bar offers 300 but the minimum is 500, so the loose view overhangs it. At 800 the
    // minimum no longer matters and both views match the bar.
    EXPECT_EQ(loose->geometry(), QRect(0, 0, 500, 48));
    bar.resize(800, 40);
    EXPECT_EQ(strict->geometry(), QRect(0, 0, 800, 40));
    EXPECT_EQ(loose->geometry(), QRect(0, 0, 800, 40));

    EXPECT_EQ(FillView(Qt::black, 6).borderWidth(), 0);
    EXPECT_EQ(FillView(Qt::black, 6, QColor(Qt::white)).borderWidth(), 1);
    EXPECT_EQ(divider()->size(), QSize(1, 20));
    const QImage dot = swatch(Qt::red, 12).toImage();
    EXPECT_EQ(dot.pixelColor(0, 0).alpha(), 0);  // the 1-pixel margin
    // The centre comes from the image's own size, so it holds at any pixel scale.
    EXPECT_EQ(dot.pixelColor(dot.width() / 2, dot.height() / 2), QColor(Qt::red));
}
