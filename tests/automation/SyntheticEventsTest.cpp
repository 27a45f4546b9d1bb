// Events made by the program reach what typed and clicked ones reach: the focus widget,
// window shortcuts, an open sheet, and the widget under the pointer for a whole gesture.
#include "automation/SyntheticEvents.h"
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Notes the mouse events it receives, in its own coordinates.
class MouseLog : public QWidget {
public:
    using QWidget::QWidget;
    std::vector<std::pair<QEvent::Type, QPoint>> events;
    Qt::KeyboardModifiers modifiers;

protected:
    void mousePressEvent(QMouseEvent* e) override { note(e); }
    void mouseMoveEvent(QMouseEvent* e) override { note(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { note(e); }

private:
    void note(QMouseEvent* e) {
        events.emplace_back(e->type(), e->position().toPoint());
        modifiers = e->modifiers();
    }
};

// Notes the keys it receives.
class KeyLog : public QWidget {
public:
    explicit KeyLog(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    QString typed;

protected:
    void keyPressEvent(QKeyEvent* e) override { typed += e->text(); }
};

struct ShownWindow {
    QWidget window;
    ShownWindow() {
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};
}  // namespace

TEST(SyntheticEvents, KeysArePostedToTheFocusWidgetAndRunWindowShortcuts) {
    ShownWindow w;
    auto* field = new KeyLog(&w.window);
    field->show();
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    int undone = 0;
    auto* undo = new QAction(&w.window);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QObject::connect(undo, &QAction::triggered, [&] { ++undone; });
    w.window.addAction(undo);

    SyntheticEvents::pressKey(&w.window, Qt::Key_A, QStringLiteral("a"));
    SyntheticEvents::pressKey(&w.window, Qt::Key_Z, QStringLiteral("z"), Qt::ControlModifier);
    EXPECT_EQ(field->typed, QString());  // queued, not sent
    QCoreApplication::processEvents();
    EXPECT_EQ(field->typed, QStringLiteral("a"));
    EXPECT_EQ(undone, 1);
}

TEST(SyntheticEvents, KeysGoToAnOpenSheetFirst) {
    ShownWindow w;
    auto* sheet = new QDialog(&w.window);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    QCoreApplication::processEvents();
    SyntheticEvents::pressKey(&w.window, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
}

// The widget under the press gets the drag and the release even outside itself, in its own
// coordinates, with the modifiers given.
TEST(SyntheticEvents, AGestureStaysWithTheWidgetUnderThePress) {
    ShownWindow w;
    auto* target = new MouseLog(&w.window);
    target->setGeometry(50, 40, 100, 100);
    target->show();
    SyntheticEvents::MouseGesture gesture(&w.window);
    gesture.press({60, 50}, Qt::ShiftModifier);
    gesture.drag({200, 200}, Qt::ShiftModifier);
    gesture.release({210, 220}, Qt::ShiftModifier);
    QCoreApplication::processEvents();

    const std::vector<std::pair<QEvent::Type, QPoint>> expected{
        {QEvent::MouseButtonPress, {10, 10}}, {QEvent::MouseMove, {150, 160}}, {QEvent::MouseButtonRelease, {160, 180}}};
    EXPECT_EQ(target->events, expected);
    EXPECT_EQ(target->modifiers, Qt::ShiftModifier);
}
