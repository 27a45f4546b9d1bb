/*
 * Builds the import window and joins its parts: the choices change the state, the planner plans,
 * the runner imports, and the state's phase decides which screen is shown. The constructor makes
 * the objects, fills in the destinations, connects the signals and last sets the first source,
 * which begins the scan. From then on control returns through showPhase when the phase changes,
 * setSource when a source is picked and cardsChanged when cards come or go.
 */
#include "importwindow/ImportWindowController.h"
#include "controls/SheetQueue.h"
#include "import/CardTitles.h"
#include "import/Cards.h"
#include "import/ImportNaming.h"
#include "import/ImportRun.h"
#include "importwindow/DoneScreen.h"
#include "importwindow/ImportWindow.h"
#include "importwindow/ImportWindowChoices.h"
#include "importwindow/ImportWindowPlanner.h"
#include "importwindow/ImportWindowRun.h"
#include "importwindow/ImportingScreen.h"
#include "importwindow/ReadyScreen.h"
#include "library/Prefs.h"
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
// Qt gives an empty string when it cannot determine the folder; that becomes "no main folder"
// rather than an empty path.
std::optional<QString> picturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) return std::nullopt;
    return pictures;
}
}  // namespace

ImportWindowController::ImportWindowController(std::optional<ImportSource> source, std::optional<Preview> preview,
                                               QObject* parent)
    : QObject(parent), preview_(std::move(preview)), state_(new ImportWindowState(this)), run_(new ImportRun(this)) {
    window_ = new ImportWindow;
    // runner_ is read when the window is asked to close, not now: it is made a few lines further
    // down.
    window_->shouldClose = [this] { return runner_->mayClose(); };
    window_->setWindowTitle(state_->title());
    window_->resize(1200, 800);
    window_->setMinimumSize(1040, 700);
    container_ = new QStackedWidget(window_);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container_);
    sheets_ = new SheetQueue(window_);
    planner_ = new ImportWindowPlanner(*state_, *run_, this);
    choices_ = new ImportWindowChoices(*state_, *planner_, *sheets_, window_, preview_.has_value(), this);
    runner_ = new ImportWindowRun(*state_, *run_, *planner_, *sheets_, window_, preview_, *this, this);

    if (preview_) {
        // A preview's destinations and name are its own; it never reads the settings.
        state_->setMain(preview_->main);
        state_->setBackup(preview_->backup);
        if (preview_->folder) {
            state_->setFolderText(*preview_->folder);
            choices_->keepFolderName();
        }
    } else {
        std::optional<QString> main = Prefs::shared().importMain();
        // A main folder saved in the settings wins; the pictures folder is only the default.
        state_->setMain(main ? main : picturesFolder());
        state_->setBackup(Prefs::shared().importBackup());
        state_->setOptions(Prefs::shared().importEject(), Prefs::shared().importOpenAfter());
    }
    ready_ = new ReadyScreen(*state_);
    connectReady();
    connect(planner_, &ImportWindowPlanner::planApplied, runner_, &ImportWindowRun::startByItself);
    connect(choices_, &ImportWindowChoices::sourcePicked, this, &ImportWindowController::setSource);
    connect(choices_, &ImportWindowChoices::importAsked, runner_, &ImportWindowRun::start);
    connect(state_, &ImportWindowState::phaseChanged, this, &ImportWindowController::showPhase);
    connect(state_, &ImportWindowState::countsChanged, this, [this] { window_->setWindowTitle(state_->title()); });
    showView(ready_);
    // Comes after the connections, so that what the first scan sets off finds its receivers:
    // planApplied must already lead to startByItself.
    setSource(std::move(source));
    // Puts the window's centre on that of the free screen area: with 1920 x 1080 free from 0, 0
    // and a window of 1200 x 800 it moves to 360, 140.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window_->move(screen->availableGeometry().center() - window_->rect().center());
}

// The window has no parent, so it is deleted here, and its screens go with it. This happens before
// QObject deletes the controller's children, so the state the screens refer to is still there.
ImportWindowController::~ImportWindowController() { delete window_; }

// Needed just once, since the ready screen lives as long as the window.
void ImportWindowController::connectReady() {
    connect(ready_, &ReadyScreen::sourceMenuAsked, choices_, &ImportWindowChoices::chooseSource);
    connect(ready_, &ReadyScreen::mainFolderAsked, choices_, &ImportWindowChoices::chooseMain);
    connect(ready_, &ReadyScreen::backupFolderAsked, choices_, &ImportWindowChoices::chooseBackup);
    connect(ready_, &ReadyScreen::backupRemoved, choices_, &ImportWindowChoices::removeBackup);
    connect(ready_, &ReadyScreen::folderTyped, choices_, &ImportWindowChoices::typeFolder);
    connect(ready_, &ReadyScreen::folderReturned, choices_, &ImportWindowChoices::folderReturn);
    connect(ready_, &ReadyScreen::optionsChosen, choices_, &ImportWindowChoices::chooseOptions);
    // The button goes straight to the runner, while Return in the folder field passes through
    // folderReturn, which first compares the plan's name with the field.
    connect(ready_, &ReadyScreen::importAsked, runner_, &ImportWindowRun::start);
    // Cancel is an ordinary close, so it passes the shouldClose guard as well.
    connect(ready_, &ReadyScreen::cancelAsked, window_, &QWidget::close);
}

QWidget* ImportWindowController::window() const { return window_; }

void ImportWindowController::showWindow() {
    window_->show();
    window_->raise();
    window_->activateWindow();
    // The window comes up with no widget holding the focus; there may be none to clear, hence the
    // test.
    if (QWidget* focused = window_->focusWidget()) focused->clearFocus();
}

// The ready screen is kept; the importing and done screens are made anew for each import,
// from the state as it stands when their phase begins.
void ImportWindowController::showPhase() {
    switch (state_->phase()) {
    case Phase::ready:
        showSourceTitle();  // cards of its name may have come or gone meanwhile
        showView(ready_);
        break;
    case Phase::importing: {
        auto* importing = new ImportingScreen(*state_);
        connect(importing, &ImportingScreen::stopAsked, runner_, &ImportWindowRun::stop);
        showView(importing);
        break;
    }
    case Phase::done: {
        // DoneScreen reads the imported plan and the result in its constructor, so both must be in
        // the state before the phase becomes done.
        auto* done = new DoneScreen(*state_);
        connect(done, &DoneScreen::receiptsAsked, runner_, &ImportWindowRun::showReceipts);
        connect(done, &DoneScreen::openAsked, runner_, &ImportWindowRun::openImported);
        connect(done, &DoneScreen::tryAgainAsked, runner_, &ImportWindowRun::tryAgain);
        showView(done);
        break;
    }
    }
    window_->setWindowTitle(state_->title());
    // Sent last, so that listeners find the new screen and title in place.
    Q_EMIT phaseChanged(state_->phase());
}

void ImportWindowController::showView(QWidget* screen) {
    // The ready screen comes here again and again but must be added to the stack only once.
    if (container_->indexOf(screen) < 0) container_->addWidget(screen);
    container_->setCurrentWidget(screen);
    // Counts down because removing a widget shifts the indices of those after it.
    for (int i = container_->count() - 1; i >= 0; --i) {
        QWidget* other = container_->widget(i);
        if (other == screen || other == ready_) continue;
        container_->removeWidget(other);
        // The change may have been set off by a click on the very screen that is going, as with
        // Try Again, so it must survive until control is back in the event loop.
        other->deleteLater();
    }
}

void ImportWindowController::setSource(std::optional<ImportSource> source) {
    // A running import keeps its source; a new one is ignored, not queued.
    if (state_->phase() == Phase::importing) return;
    // A preview's name and a typed name are kept. Otherwise the field takes the name remembered
    // for the source, or is emptied when there is none.
    if (!preview_ && !choices_->folderTyped())
        state_->setFolderText(source ? ImportNaming::rememberedFolder(*source).value_or(QString()) : QString());
    // source is moved from here, so the remembered name has to be read above, and what follows
    // asks the state instead.
    state_->setSource(std::move(source));
    showSourceTitle();
    // Comes after the new source and title are set, so the ready screen returns with them already
    // in the state.
    if (state_->phase() == Phase::done) state_->setPhase(Phase::ready);
    planner_->rescan();
}

void ImportWindowController::cardsChanged(const std::optional<QString>& removedVolume) {
    // In the other phases nothing is done; showPhase refreshes the title when the ready screen
    // returns.
    if (state_->phase() != Phase::ready) return;
    const auto& current = state_->source();
    // Both paths are cleaned so that a trailing slash does not hide a match.
    const bool sourceGone = removedVolume && current &&
                            QDir::cleanPath(current->root) == QDir::cleanPath(*removedVolume);
    if (!sourceGone && current) {
        showSourceTitle();  // another card of its name may have gone
        return;
    }
    const std::vector<ImportSource> cards = Cards::mounted();
    // A source that has gone is replaced by the first card still mounted, or by none. With no
    // source at all, the first card found is taken. A source that is still there is never swapped
    // for a new card.
    if (sourceGone) setSource(cards.empty() ? std::nullopt : std::optional<ImportSource>(cards.front()));
    else if (!cards.empty()) setSource(cards.front());
}

void ImportWindowController::showSourceTitle() {
    const auto& source = state_->source();
    state_->setSourceTitle(source ? CardTitles::of(*source, Cards::mounted()) : QString());
}

void ImportWindowController::startImport() { runner_->start(); }

void ImportWindowController::stopImport() { runner_->stop(); }
