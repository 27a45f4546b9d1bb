#include "BrowserFixture.h"
#include "FileCommandsFixture.h"
#include "browser/FullView.h"
#include "controls/GridCollectionView.h"
#include "controls/FlatButton.h"
#include "controls/ToastView.h"
#include "library/Prefs.h"
#include "library/XmpStore.h"
#include <QDir>
#include "WrappedText.h"
#include <QLabel>
#include <QPointingDevice>
#include <QWheelEvent>

namespace {
// A folder of n photos named P00.jpg, P01.jpg, ... in name order.
QString numbered(const TestFolder& folder, int n) {
    for (int i = 0; i < n; ++i)
        QFile::copy(sample("jpeg/o1_HMD_Nokia_8.3_5G_offset.jpg"), folder.file(QString("P%1.jpg").arg(i, 2, 10, QChar('0'))));
    return folder.path();
}

// A wheel or touchpad event on the full view's photo, as the window system hands it over.
void wheelEvent(Window& w, QPoint pixels, QPoint angle, Qt::ScrollPhase phase,
                const QPointingDevice* device = QPointingDevice::primaryPointingDevice()) {
    QWidget* photo = w.full()->scroll->viewport();
    QWheelEvent e(QPointF(10, 10), photo->mapToGlobal(QPointF(10, 10)), pixels, angle, Qt::NoButton, {}, phase,
                  false, Qt::MouseEventNotSynthesized, device);
    QCoreApplication::sendEvent(photo, &e);
}
// Scrolling after a pause is a new gesture (the browser waits 0.35 s).
void endGesture() { QTest::qWait(450); }
}  // namespace

TEST(BrowserNavigation, FullViewLimitedToTheSelectionStepsWithinItAndKeepsIt) {
    Prefs::shared().setSortKey(SortKey::name);
    TestFolder folder;
    Window w(numbered(folder, 10), 10);
    w.b->state->setSelection({2, 5, 7});
    w.b->state->setCurrent(9);  // not among them: the lowest becomes current
    w.key(Qt::Key_Space);
    ASSERT_EQ(w.b->state->mode(), ViewMode::full);
    EXPECT_EQ(w.b->state->current(), 2);
    EXPECT_EQ(w.b->state->film(), (std::vector<int>{2, 5, 7}));
    EXPECT_EQ(w.full()->filmstrip->numberOfItems(), 3);
    w.key(Qt::Key_Right);
    w.key(Qt::Key_Right);
    w.key(Qt::Key_Right);  // stays on the last one
    EXPECT_EQ(w.b->state->current(), 7);
    // Pressing 3 in the full view tags only the photo shown.
    w.key('3');
    EXPECT_EQ(w.b->state->visible()[7]->tag, 3);
    EXPECT_EQ(w.b->state->visible()[5]->tag, 0);
    w.key(Qt::Key_Escape);
    EXPECT_EQ(w.b->state->mode(), ViewMode::grid);
    EXPECT_EQ(w.b->state->selection(), (std::vector<int>{2, 5, 7}));
    EXPECT_FALSE(w.b->state->fullItems().has_value());
}

TEST(BrowserNavigation, ShiftArrowsRunFromTheAnchorAndEdgesStay) {
    Prefs::shared().setSortKey(SortKey::name);
    TestFolder folder;
    Window w(numbered(folder, 12), 12);
    const int columns = w.grid()->columns();
    ASSERT_GE(columns, 2);
    w.key(Qt::Key_Left);  // the first photo: nothing to its left
    EXPECT_EQ(w.b->state->current(), 0);
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, w.grid()->itemViewportRect(1).center());
    EXPECT_EQ(w.b->state->current(), 1);
    w.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(w.b->state->current(), 1 + columns);
    EXPECT_EQ(w.b->state->selection().size(), size_t(columns + 1));
    w.key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(w.b->state->selection(), std::vector<int>{1});
    EXPECT_EQ(w.b->state->current(), 1);
}

TEST(BrowserNavigation, BackFromTheFullViewTheCurrentPhotoInTheLastRowIsFullyVisible) {
    Prefs::shared().setSortKey(SortKey::name);
    TestFolder folder;
    Window w(numbered(folder, 40), 40);
    const int last = 39;
    w.b->state->setCurrent(last);
    w.b->state->setSelection({last});
    w.key(Qt::Key_Return);
    ASSERT_EQ(w.b->state->mode(), ViewMode::full);
    w.key(Qt::Key_Escape);
    ASSERT_EQ(w.b->state->mode(), ViewMode::grid);
    QCoreApplication::processEvents();
    // The grid's height without the filter bar must not decide where the photo lands.
    const QRect cell = w.grid()->itemViewportRect(last);
    EXPECT_TRUE(w.grid()->viewport()->rect().contains(cell))
        << "cell " << cell.top() << ".." << cell.bottom() << " in a viewport of height "
        << w.grid()->viewport()->height();
}

TEST(BrowserNavigation, ARenameThatMovesTheCurrentPhotoBringsItFullyIntoView) {
    Prefs::shared().setSortKey(SortKey::name);
    Prefs::shared().setSortAscending(true);
    TestFolder folder;
    Window w(numbered(folder, 40), 40);
    auto fullyVisible = [&w](int index) {
        const QRect cell = w.grid()->itemViewportRect(index);
        return w.grid()->viewport()->rect().contains(cell);
    };
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, w.grid()->itemViewportRect(0).center());
    ASSERT_EQ(w.b->state->current(), 0);
    // Renamed to sort last, the photo moves from the first row to the last.
    w.key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    RenameSheet* sheet = waitForSheet<RenameSheet>(w);
    ASSERT_TRUE(sheet);
    QTest::keyClicks(sheet->nameField(), "Z-{filenamebase}");
    QTest::keyClick(sheet->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(noSheet(w));
    QCoreApplication::processEvents();
    ASSERT_EQ(w.name(w.b->state->current()), "Z-P00.jpg");
    EXPECT_EQ(w.b->state->current(), 39);
    EXPECT_TRUE(fullyVisible(39)) << "cell " << w.grid()->itemViewportRect(39).top() << ".."
                                  << w.grid()->itemViewportRect(39).bottom() << " in a viewport of height "
                                  << w.grid()->viewport()->height();
    // Undone, it moves back to the top, and the grid follows it there.
    w.key(Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.name(w.b->state->current()), "P00.jpg");
    EXPECT_EQ(w.b->state->current(), 0);
    EXPECT_TRUE(fullyVisible(0)) << "cell top " << w.grid()->itemViewportRect(0).top();
}

TEST(BrowserNavigation, AGestureStepsOnceAndScrollingWithoutPhasesEvery24Points) {
    Prefs::shared().setSortKey(SortKey::name);
    TestFolder folder;
    Window w(numbered(folder, 12), 12);
    w.key(Qt::Key_Return);
    ASSERT_EQ(w.b->state->mode(), ViewMode::full);
    ASSERT_EQ(w.b->state->current(), 0);
    // A touchpad swipe of 100 points steps one photo; its momentum steps none.
    wheelEvent(w, QPoint(0, -2), QPoint(0, -2), Qt::ScrollBegin);
    for (int i = 0; i < 10; ++i) wheelEvent(w, QPoint(0, -10), QPoint(0, -10), Qt::ScrollUpdate);
    wheelEvent(w, {}, {}, Qt::ScrollEnd);
    for (int i = 0; i < 10; ++i) wheelEvent(w, QPoint(0, -10), QPoint(0, -10), Qt::ScrollMomentum);
    EXPECT_EQ(w.b->state->current(), 1);
    // The same swipe without phases has no gesture to end: it steps again every further
    // 24 points, at 30, 60 and 90 of its 100.
    endGesture();
    for (int i = 0; i < 10; ++i) wheelEvent(w, QPoint(0, -10), QPoint(0, -10), Qt::NoScrollPhase);
    EXPECT_EQ(w.b->state->current(), 4);
    // A touchpad that reports angles only, 8 eighths of a degree a point, is measured alike:
    // 50 points back step one photo back.
    QPointingDevice touchpad(QStringLiteral("touchpad"), 7, QInputDevice::DeviceType::TouchPad,
                             QPointingDevice::PointerType::Finger,
                             QInputDevice::Capability::Position | QInputDevice::Capability::Scroll, 2, 0);
    endGesture();
    for (int i = 0; i < 5; ++i) wheelEvent(w, {}, QPoint(0, 80), Qt::NoScrollPhase, &touchpad);
    EXPECT_EQ(w.b->state->current(), 3);
    // A mouse wheel steps one photo a notch, however fast the notches come; a
    // high-resolution one adds its parts up to a notch.
    endGesture();
    for (int i = 0; i < 3; ++i) wheelEvent(w, {}, QPoint(0, -120), Qt::NoScrollPhase);
    EXPECT_EQ(w.b->state->current(), 6);
    for (int i = 0; i < 8; ++i) wheelEvent(w, {}, QPoint(0, -15), Qt::NoScrollPhase);
    EXPECT_EQ(w.b->state->current(), 7);
    wheelEvent(w, {}, QPoint(0, 120), Qt::NoScrollPhase);
    EXPECT_EQ(w.b->state->current(), 6);
}

TEST(BrowserTags, PressingATagAgainTakesItOffAndOnlyChangedPhotosAreWritten) {
    Prefs::shared().setSortKey(SortKey::name);
    TestFolder folder;
    Window w(numbered(folder, 4), 4);
    w.b->state->visible()[0]->tag = 2;
    w.b->state->visible()[1]->tag = 2;
    w.b->state->visible()[2]->tag = 5;
    w.b->state->setSelection({0, 1, 2});
    w.key('2');
    XmpStore::drain();
    EXPECT_FALSE(QFile::exists(folder.file("P00.xmp")));  // already 2: not written
    EXPECT_TRUE(QFile::exists(folder.file("P02.xmp")));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.b->state->visible()[size_t(i)]->tag, 2);
    w.key('2');
    XmpStore::drain();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.b->state->visible()[size_t(i)]->tag, 0);
    EXPECT_TRUE(QFile::exists(folder.file("P00.xmp")));
    EXPECT_EQ(w.chip(0)->label(), "Untagged 4");
}

TEST(BrowserTags, AFailedSidecarWriteIsShownWithTheSidecarsName) {
    Prefs::shared().setSortKey(SortKey::name);
    TestFolder folder;
    numbered(folder, 2);
    // A sidecar that is not text is never replaced: the write fails.
    const QByteArray binary("\x00\x01\x02\xff\xfe binary", 12);
    folder.write("P01.xmp", binary);
    Window w(folder.path(), 2);
    w.key(Qt::Key_Right);
    w.key('4');
    XmpStore::drain();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.toast()->text().startsWith("1 photo kept its old tag: P01.xmp "); }, 2000))
        << w.toast()->text().toStdString();
    EXPECT_EQ(w.b->state->visible()[1]->tag, 0);
    EXPECT_EQ(readAll(folder.file("P01.xmp")), binary);
}

// The refusal of a tagging names sidecars refused for reasons of their own, far wider than
// the window: the toast wraps it to the window, and every line of it shows.
TEST(BrowserTags, ARefusalWiderThanTheWindowWrapsInsideIt) {
    Prefs::shared().setSortKey(SortKey::name);
    TestFolder folder;
    numbered(folder, 4);
    // Broken on lines of their own: each is refused for a reason of its own.
    for (int i = 0; i < 4; ++i)
        folder.write(QStringLiteral("P%1.xmp").arg(i, 2, 10, QChar(u'0')), QByteArray(i + 1, '\n') + "<x:xmpmeta");
    Window w(folder.path(), 4);
    w.controller.window()->resize(700, 600);
    w.b->state->setSelection({0, 1, 2, 3});
    w.key('4');
    XmpStore::drain();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.toast()->text().startsWith("4 photos kept their old tag: "); }, 2000))
        << w.toast()->text().toStdString();
    const QWidget* root = w.toast()->parentWidget();
    const QRect toast = w.toast()->geometry();
    const QLabel* label = w.toast()->label();
    EXPECT_GE(toast.left(), 20);
    EXPECT_LE(toast.right(), root->width() - 20);
    EXPECT_GT(toast.top(), 0);
    EXPECT_GT(label->fontMetrics().horizontalAdvance(label->text()), label->width());  // more than one line
    EXPECT_GE(label->height(), wrappedHeight(*label));  // no line cut off
    EXPECT_TRUE(w.toast()->rect().contains(label->geometry()));
}
