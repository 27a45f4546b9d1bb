#pragma once
// A real browser window on a folder, driven through the window system's key path.
#include "TestFolder.h"
#include "BrowserViews.h"
#include "browser/BrowserViewController.h"
#include "browser/FilterBar.h"
#include "controls/FlatButton.h"
#include "browser/BrowserWindow.h"
#include "browser/BrowserWindowController.h"
#include "controls/SheetQueue.h"
#include "FakeVolumes.h"
#include "import/Cards.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

// Six photos by name: A, B (a RAW+JPEG pair, the JPEG listed first by name), C, D, E.
inline QString makeShoot(const TestFolder& folder) {
    const QString jpeg = sample("jpeg/o1_HMD_Nokia_8.3_5G_offset.jpg");
    for (const char* name : {"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg"})
        QFile::copy(jpeg, folder.file(name));
    QFile::copy(sample("raw/cr2/Canon_EOS_350D_stripped.cr2"), folder.file("B.cr2"));
    return folder.path();
}

// A camera card mounted at `root`, which gets a DCIM folder, for as long as this lives.
struct FakeCard {
    explicit FakeCard(const QString& root) {
        QDir(root).mkpath(QStringLiteral("DCIM"));
        volumes.add(root, QStringLiteral("EOS_DIGITAL"));
        Cards::forgetAll();
    }
    ~FakeCard() { Cards::forgetAll(); }
    FakeVolumes volumes;
};

struct Window {
    BrowserWindowController controller;
    BrowserViewController* b;
    QWindow* handle = nullptr;
    explicit Window(const QString& folder, size_t expected = 6)
        : controller(folder, ViewMode::grid, QSizeF(1200, 800)), b(controller.browser) {
        controller.showWindow();
        handle = controller.window()->windowHandle();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
        EXPECT_TRUE(QTest::qWaitFor([this, expected] { return b->state->visible().size() == expected; }, 5000));
        // Tags read from the sidecars arrive with the metadata: a test that sets tags itself
        // must not have them overwritten by a late batch. The last batch refreshes the list at
        // once, in the wait that follows.
        EXPECT_TRUE(QTest::qWaitFor([this] {
            const auto& all = b->state->all();
            return std::all_of(all.begin(), all.end(), [](const PhotoRef& p) { return p->metaLoaded; });
        }, 10000));
        QTest::qWait(50);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(handle, k, mods);
        QCoreApplication::processEvents();
    }
    void key(char c) {
        QTest::keyClick(handle, c);
        QCoreApplication::processEvents();
    }
    GridCollectionView* grid() const { return gridOf(*b); }
    FullView* full() const { return fullViewOf(*b); }
    ToastView* toast() const { return toastOf(*b); }
    SheetQueue* sheets() const { return controller.window()->sheets(); }
    QString name(int i) const { return b->state->visible()[size_t(i)]->name; }
    // The filter bar's chip of a tag (0: "Untagged") and its "Show all".
    FlatButton* chip(int tag) const { return b->findChild<FilterBar*>()->chip(tag); }
    FlatButton* showAllChip() const { return b->findChild<FilterBar*>()->showAllButton(); }
    std::vector<QString> selectedNames() const {
        std::vector<QString> out;
        for (int i : b->state->selection()) out.push_back(name(i));
        return out;
    }
};

inline QString exiftool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("exiftool"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
