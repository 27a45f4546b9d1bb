// The commands that hand photos to other applications (Show in File Manager, Edit in the
// chosen application) and the grid's right-click photo menu.
#include "browser/BrowserActions.h"
#include "browser/BrowserViewController.h"
#include "browser/EditorName.h"
#include "controls/AppChooserPanel.h"
#include "controls/GridCollectionView.h"
#include "controls/SheetQueue.h"
#include "library/Prefs.h"
#include "platform/DesktopApps.h"
#include "platform/FileManager.h"
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Edit in asks first beyond this many photos.
constexpr size_t quietEditLimit = 20;

QStringList pathsOf(const std::vector<PhotoRef>& photos) {
    QStringList paths;
    for (const auto& p : photos) paths << p->path;
    return paths;
}
}  // namespace

void BrowserViewController::revealInFileManager() {
    const QStringList paths = pathsOf(state->targetsForFiles());
    if (!paths.isEmpty()) FileManager::reveal(paths);  // nothing to show: nothing, not even a beep
}

void BrowserViewController::editInApp() {
    const std::vector<PhotoRef> targets = state->targetsForAction();
    if (targets.empty()) {
        QApplication::beep();
        return;
    }
    const std::optional<QString> app = Prefs::shared().editorApp();
    QPointer<BrowserViewController> self(this);
    if (!app) {
        chooseEditor([self] {
            if (self) self->editInApp();
        });
        return;
    }
    const QStringList paths = pathsOf(targets);
    SheetQueue* queue = sheets ? sheets() : nullptr;
    if (targets.size() <= quietEditLimit || !queue) return openInEditor(paths, *app);

    auto* question = new QMessageBox(window());
    question->setTextFormat(Qt::PlainText);
    question->setText(QStringLiteral("Open ") + QString::number(targets.size()) + QStringLiteral(" photos in ") +
                      editorName(*app) + u'?');
    QPushButton* open = question->addButton(QStringLiteral("Open"), QMessageBox::AcceptRole);
    QPushButton* cancel = question->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    question->setDefaultButton(open);
    question->setEscapeButton(cancel);
    connect(question, &QDialog::finished, this, [self, question, open, paths, app = *app] {
        if (self && question->clickedButton() == open) self->openInEditor(paths, app);
    });
    queue->present(question);
}

void BrowserViewController::chooseEditor(std::function<void()> then) {
    auto* panel = new AppChooserPanel(
        QStringLiteral("Choose the app E opens photos in. You can change it later in Quillmoor › Settings."), window());
    connect(panel, &QDialog::finished, this, [panel, then = std::move(then)](int result) {
        const auto app = panel->choice(result);
        if (!app) return;  // cancelled, or not an application: nothing is stored
        Prefs::shared().setEditorApp(*app);
        if (then) then();
    });
    if (SheetQueue* queue = sheets ? sheets() : nullptr) {
        queue->present(panel);
        return;
    }
    panel->exec();
    delete panel;
}

void BrowserViewController::openInEditor(const QStringList& paths, const QString& app) {
    lastEdit = Edit{paths, app};
    const QString name = Prefs::shared().editorApp() ? editorName(app) : QFileInfo(app).fileName();
    showToast(QStringLiteral("Opening ") +
              (paths.size() == 1 ? QFileInfo(paths.front()).fileName()
                                 : QString::number(paths.size()) + QStringLiteral(" photos")) +
              QStringLiteral(" in ") + name);
    // The files go to the application as arguments of their own, never through a shell.
    if (const std::optional<QString> error = DesktopApps::launch(app, paths))
        showAlert(name + QStringLiteral(" couldn't open ") +
                      (paths.size() == 1 ? QStringLiteral("the photo") : QStringLiteral("the photos")),
                  *error + QStringLiteral("\n\nYou can choose a different app in Quillmoor › Settings."));
}

void BrowserViewController::buildPhotoMenu() {
    using C = BrowserCommand;
    photoMenu = new QMenu(this);
    const std::initializer_list<std::initializer_list<C>> groups = {
        {C::open}, {C::copyTo, C::moveTo, C::rename}, {C::showInFileManager, C::editIn}, {C::moveToBin}};
    for (const auto& group : groups) {
        if (!photoMenu->isEmpty()) photoMenu->addSeparator();
        for (C c : group) {
            QAction* a = actions->action(c);
            // The same actions as the menu bar's, without their keys in this menu.
            a->setShortcutVisibleInContextMenu(false);
            photoMenu->addAction(a);
        }
    }
    // The chosen application may have been removed from disk since the title was made.
    connect(photoMenu, &QMenu::aboutToShow, this,
            [this] { actions->action(BrowserCommand::editIn)->setText(BrowserActions::editInTitle()); });
    grid->setItemMenu(photoMenu);
}
