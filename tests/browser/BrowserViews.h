#pragma once
// A browser's views found as a user meets them, among its children: the thumbnail grid (the
// one collection view that scrolls down; the filmstrip runs across), the full view, the
// toast and the text over an empty grid. And a wait for a folder to be shown.
#include "browser/BrowserViewController.h"
#include "browser/FullView.h"
#include "controls/GridCollectionView.h"
#include "controls/OneLineLabel.h"
#include "controls/ToastView.h"
#include <QSignalSpy>

inline GridCollectionView* gridOf(const QWidget& browser) {
    for (GridCollectionView* view : browser.findChildren<GridCollectionView*>())
        if (view->direction() == GridCollectionView::Direction::vertical) return view;
    return nullptr;
}
inline FullView* fullViewOf(const QWidget& browser) { return browser.findChild<FullView*>(); }
inline ToastView* toastOf(const QWidget& browser) { return browser.findChild<ToastView*>(); }
// "Opening …" while a folder is read, "No photos or videos in this folder" and the like.
inline QLabel* emptyTextOf(const QWidget& browser) {
    return browser.findChild<OneLineLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

// Does `start` and waits until the folder it opens is shown; false after `ms`.
template <class Start>
bool loads(BrowserViewController& browser, Start start, int ms = 5000) {
    QSignalSpy loaded(&browser, &BrowserViewController::folderLoaded);
    start();
    return !loaded.isEmpty() || loaded.wait(ms);
}
// Waits for a browser that began reading its folder when it was made.
inline bool loaded(BrowserViewController& browser, int ms = 5000) {
    return loads(browser, [] {}, ms);
}
