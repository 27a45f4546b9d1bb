#pragma once
// Driving the browser's file commands as a user does: keys and clicks on the real windows,
// answers typed into the sheets, outcomes read from the toast, the alerts and the disk.
#include "BrowserFixture.h"
#include "browser/BrowserFileCommands.h"
#include "browser/DestinationPanel.h"
#include "browser/RenameSheet.h"
#include "browser/TransferSheet.h"
#include "controls/SheetQueue.h"
#include "controls/ToastView.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

// The sheet of type T on the browser's window, once it is there; null after 5 s.
template <class T>
T* waitForSheet(Window& w) {
    T* sheet = nullptr;
    QTest::qWaitFor([&] {
        sheet = qobject_cast<T*>(w.sheets()->current());
        return sheet && sheet->isVisible();
    }, 5000);
    return sheet;
}

// The browser's file commands, a part of its own.
inline BrowserFileCommands& files(Window& w) { return *w.b->findChild<BrowserFileCommands*>(); }

inline bool noSheet(Window& w) {
    return QTest::qWaitFor([&] { return !files(w).sheetAttached(); }, 20000);
}

// Types a folder's path into the open folder panel and answers with Return.
inline void chooseFolder(Window& w, const QString& folder, bool verify) {
    DestinationPanel* panel = waitForSheet<DestinationPanel>(w);
    ASSERT_TRUE(panel);
    panel->verifyBox()->setChecked(verify);
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setFocus();
    name->clear();
    QTest::keyClicks(name, folder);
    // The first Return may only take the completion that popped up while typing.
    for (int i = 0; i < 3 && panel->isVisible(); ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : name, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(panel->isVisible());
}

// The toast's text once it reads `text`, or what it reads after 20 s.
inline QString toastOnceItReads(Window& w, const QString& text) {
    QTest::qWaitFor([&] { return w.toast()->isShowing() && w.toast()->text() == text; }, 20000);
    return w.toast()->text();
}

// The alert on the window: its text and informative text, answered with its default button.
inline std::pair<QString, QString> answerAlert(Window& w) {
    QMessageBox* alert = waitForSheet<QMessageBox>(w);
    if (!alert) return {};
    std::pair<QString, QString> said{alert->text(), alert->informativeText()};
    QTest::keyClick(alert->windowHandle(), Qt::Key_Return);
    QCoreApplication::processEvents();
    return said;
}

inline QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
