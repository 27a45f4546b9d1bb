/*
 * Writes two independent reports as text lines on standard error. The window report is taken once,
 * a fixed delay after the browser first appears, so that its layout has had time to finish. The
 * sidebar report is repeated: model and selection signals restart one timer, and the report is
 * written when that timer runs out. Both timers are tied to the object they read, so none fires on
 * a destroyed one.
 */
#include "automation/LayoutReport.h"
#include "automation/BrowserParts.h"
#include "controls/GridCollectionView.h"
#include "browser/BrowserViewController.h"
#include "controls/SidebarController.h"
#include "controls/SidebarView.h"
#include "platform/WindowIdFile.h"
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {
constexpr int browserReportDelayMs = 6000;
// The sidebar's tree has settled when this long has passed without a change.
constexpr int sidebarSettleMs = 300;

// A rectangle or a size with one decimal at least.
QString number(double v) {
    // Six decimals are trimmed back to one at least: 12.5 goes from "12.500000" to "12.5", and 3
    // from "3.000000" to "3.0".
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith(QLatin1Char('0')) && !s.endsWith(QLatin1String(".0"))) s.chop(1);
    return s;
}
QString rectText(const QRectF& r) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(number(r.x()), number(r.y()), number(r.width()), number(r.height()));
}
QString sizeText(const QSizeF& s) {
    return QStringLiteral("(%1, %2)").arg(number(s.width()), number(s.height()));
}

void writeOut(const QString& text) {
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

// Each change restarts the same single-shot timer, so a burst of inserted rows yields one report
// after the last of them instead of one per row.
void followSidebar(SidebarController& sidebar) {
    auto* settled = new QTimer(&sidebar);
    settled->setSingleShot(true);
    settled->setInterval(sidebarSettleMs);
    QObject::connect(settled, &QTimer::timeout, &sidebar, [s = &sidebar] { LayoutReport::writeSidebar(*s); });
    // QTimer::start is overloaded; the version without arguments restarts with the interval
    // already set and ignores what the signals carry.
    auto restart = qOverload<>(&QTimer::start);
    QObject::connect(sidebar.model, &QAbstractItemModel::modelReset, settled, restart);
    QObject::connect(sidebar.model, &QAbstractItemModel::rowsInserted, settled, restart);
    QObject::connect(sidebar.model, &QAbstractItemModel::rowsRemoved, settled, restart);
    QObject::connect(sidebar.outline->selectionModel(), &QItemSelectionModel::currentChanged, settled, restart);
    // Without this start a tree that never changes again would not be reported at all.
    settled->start();  // the tree was built with the browser
}
}  // namespace

namespace LayoutReport {
void follow(BrowserViewController& browser) {
    if (auto* sidebar = browser.findChild<SidebarController*>()) followSidebar(*sidebar);
    BrowserViewController* target = &browser;
    QObject::connect(
        target, &BrowserViewController::appeared, target,
        [target] { QTimer::singleShot(browserReportDelayMs, target, [target] { writeBrowser(*target); }); },
        Qt::SingleShotConnection);
}

void writeBrowser(BrowserViewController& browser) {
    QWidget* win = browser.window();
    const QScreen* screen = win->screen();
    const QRectF visibleFrame = screen ? QRectF(screen->availableGeometry()) : QRectF();
    writeOut(QStringLiteral("window %1 screen %2\n").arg(rectText(win->frameGeometry()), rectText(visibleFrame)));
    // The grid fills its stage; the clip is its visible area in the grid's own terms.
    const GridCollectionView* grid = BrowserParts::grid(browser);
    // Scrolled down by 240 in an 800 by 600 viewport, the clip reads (0.0, 240.0, 800.0, 600.0).
    const QRectF clip(QPointF(0, grid->scrollOffset()), QSizeF(grid->viewport()->size()));
    writeOut(QStringLiteral("gridScroll %1 clip %2 grid %3 item %4\n")
                 .arg(rectText(grid->parentWidget()->geometry()), rectText(clip), rectText(grid->geometry()),
                      sizeText(grid->itemSize())));
    WindowIdFile::writeOwn(WindowIdFile::browser, win->winId());
}

void writeSidebar(const SidebarController& sidebar) {
    const SidebarView* outline = sidebar.outline;
    const SidebarModel* model = sidebar.model;
    if (!outline->window()->isVisible()) return;
    QString text = QStringLiteral("sidebar selected %1\n").arg(sidebar.selectedPath().value_or(QStringLiteral("-")));
    // Walks the tree depth first, entering expanded rows only. A row without a path is not
    // printed, but its children are still visited.
    std::function<void(const QModelIndex&)> rows = [&](const QModelIndex& parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            const SidebarNode* n = model->node(i);
            const QRect shown = outline->visualRect(i);
            // Testing the centre leaves out rows scrolled out of view, so a printed point lies
            // inside the visible list.
            if (n->path && shown.isValid() && outline->viewport()->rect().contains(shown.center())) {
                const QPoint at = outline->viewport()->mapTo(outline->window(), shown.center());
                text += QStringLiteral("sidebar row %1 %2 %3\n").arg(at.x()).arg(at.y()).arg(*n->path);
            }
            if (outline->isExpanded(i)) rows(i);
        }
    };
    rows({});
    QStringList titles;
    // The locations are the children of the last root, listed even when it is collapsed; the model
    // must have at least one root.
    for (const SidebarNode::Ref& entry : model->roots().back()->children()) titles << entry->title;
    text += QStringLiteral("sidebar locations %1\n").arg(titles.join(QStringLiteral(" | ")));
    writeOut(text);
}
}  // namespace LayoutReport
