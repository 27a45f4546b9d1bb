/*
 * Turns a launch's run flags into work tied to a browser's signals: the layout report is attached
 * at once, while the rename sheet or the UI test waits for a loaded folder and then a timer.
 */
#include "automation/BrowserAutomation.h"
#include "automation/LayoutReport.h"
#include "automation/RenamePreview.h"
#include "automation/UITest.h"
#include "browser/BrowserViewController.h"
#include <QPointer>
#include <QTimer>

namespace {
constexpr int renamePreviewDelayMs = 2000;
constexpr int uiTestDelayMs = 4000;
}  // namespace

namespace BrowserAutomation {
void attach(BrowserViewController& browser, const BrowserRuns& runs) {
    if (runs.layoutReport) LayoutReport::follow(browser);
}

void attachFirst(BrowserViewController& browser, const BrowserRuns& runs) {
    if (!runs.renamePreview && !runs.uiTest) return;
    BrowserViewController* target = &browser;
    // With the browser as context, closing it cancels a pending timer; the flag is copied because
    // the caller's runs may be gone by then.
    QObject::connect(
        target, &BrowserViewController::folderLoaded, target,
        [target, preview = runs.renamePreview] {
            if (preview)
                QTimer::singleShot(renamePreviewDelayMs, target, [target] { RenamePreview::show(*target); });
            else
                QTimer::singleShot(uiTestDelayMs, target, [target] { UITest::start(*target); });
        },
        Qt::SingleShotConnection);
}
}  // namespace BrowserAutomation
