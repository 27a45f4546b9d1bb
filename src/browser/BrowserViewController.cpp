#include "browser/BrowserViewController.h"
#include "browser/BrowserActions.h"
#include "browser/BrowserFileCommands.h"
#include "browser/BrowserGrid.h"
#include "browser/BrowserNavigation.h"
#include "browser/BrowserViewTree.h"
#include "browser/FilterBar.h"
#include "browser/FullView.h"
#include "browser/FullViewBar.h"
#include "browser/GridBar.h"
#include "browser/PhotoTagger.h"
#include "browser/PipelineServices.h"
#include "browser/StatusLine.h"
#include "controls/FolderChooser.h"
#include "controls/GridCollectionView.h"
#include "controls/SheetQueue.h"
#include "controls/SidebarController.h"
#include "controls/SidebarView.h"
#include "controls/ToastView.h"
#include "library/FolderScanner.h"
#include "library/FolderWatcher.h"
#include "library/Prefs.h"
#include "platform/ModuleProblems.h"
#include "platform/Queues.h"
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>
#include <unordered_map>
#include <unordered_set>

namespace {
// Lists a folder off the main thread and hands the photos back to the controller, unless
// it has gone by then.
void listInBackground(QThreadPool& pool, BrowserViewController* browser, int token, const QString& folder,
                      void (BrowserViewController::*finish)(int, BrowserViewController::Listing, const QString&)) {
    pool.start([to = QPointer<QObject>(browser), browser, token, folder, finish] {
        // A folder that cannot be listed has no photos; the grid says why in their place.
        BrowserViewController::Listing listing;
        auto items = FolderScanner::list(folder, &listing.error);
        if (items) listing.error = 0;
        listing.photos = std::move(items).value_or(std::vector<PhotoRef>{});
        postTo(to, [browser, token, folder, finish, listing = std::move(listing)]() mutable {
            (browser->*finish)(token, std::move(listing), folder);
        });
    });
}
}  // namespace

BrowserViewController::BrowserViewController(std::optional<QString> folderArg, ViewMode initialView,
                                             BrowserOptions options, QWidget* parent)
    : QWidget(parent),
      state(new BrowserState(Prefs::shared().sortKey(), Prefs::shared().sortAscending(), this)),
      fileCommands_(new BrowserFileCommands(*state, sheets,
                                            {[this](const QString& text) { showToast(text); },
                                             [this] { grid_->scrollToCurrent(); },
                                             [this](const std::vector<PhotoRef>& photos) {
                                                 if (state->folder()) startMetadata(photos, *state->folder(), false);
                                             },
                                             [this](const QString& folder) { sidebar_->relistEntry(folder); }},
                                            options.homeInLocations, this)),
      actions(new BrowserActions(*this, fileCommands_->undoStack, this)),
      tagger_(new PhotoTagger(*state, this)),
      startMode_(initialView),
      options_(options) {
    if (folderArg) state->setFolder(*folderArg);
    refreshWork_ = new QTimer(this);
    refreshWork_->setSingleShot(true);
    connect(refreshWork_, &QTimer::timeout, this, [this] { refreshAfterMetadata(); });
    watcher_ = new FolderWatcher(this);
    connect(tagger_, &PhotoTagger::message, this, &BrowserViewController::showToast);
    // The folder is read while the window is built and shown, so its photos are in hand
    // for the first paint and their thumbnails on their way.
    if (state->folder()) load(*state->folder());
    build();
    followState();
    actions->follow(state, full_);
    if (state->folder()) showOpening(*state->folder());
    connect(&ModuleProblems::instance(), &ModuleProblems::added, this, &BrowserViewController::sayModuleProblems,
            Qt::QueuedConnection);
    QTimer::singleShot(0, this, &BrowserViewController::sayModuleProblems);  // those met before the window
}

BrowserViewController::~BrowserViewController() = default;

QString BrowserViewController::titleFor(const std::optional<QString>& folder) {
    if (!folder) return QStringLiteral("Quillmoor");
    const QString name = FileNames::lastComponent(QDir::cleanPath(*folder));
    return name.isEmpty() ? QDir::cleanPath(*folder) : name;
}

// ---- The parts -------------------------------------------------------------------------

void BrowserViewController::build() {
    views_ = new BrowserViewTree(*state, *actions, *this);
    buildSidebar();
    connect(&views_->gridBar(), &GridBar::editColoursChosen, this, [this] { editColours(); });
    buildFull();
    grid_ = new BrowserGrid(*state, views_->gridStage(), views_->gridBar(), *full_, this);
    grid_->view()->setItemMenu(fileCommands_->buildPhotoMenu(*actions));
    connect(grid_, &BrowserGrid::interacted, this, [this] { interacted_ = true; });
    connect(&views_->filterBar(), &FilterBar::filterChosen, grid_, &BrowserGrid::scrollToCurrent);
    navigation_ = new BrowserNavigation(*state, *actions, *grid_, *full_, *this, sheets, this);
    connect(navigation_, &BrowserNavigation::interacted, this, [this] { interacted_ = true; });
    connect(navigation_, &BrowserNavigation::message, this, &BrowserViewController::showToast);
}

void BrowserViewController::buildSidebar() {
    sidebar_ = new SidebarController(options_.homeInLocations, this);
    auto* holder = new QVBoxLayout(views_->sidebarHost());
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(sidebar_->outline);
    QPointer<BrowserViewController> self(this);
    sidebar_->onOpen = [self](const QString& folder) {
        if (!self) return;
        self->state->setMode(ViewMode::grid);
        self->load(folder);
    };
    sidebar_->onOpenInNewTab = [self](const QString& folder) {
        if (self && self->onOpenInNewTab) self->onOpenInNewTab(folder);
    };
    // Whichever way a folder is opened, its entry is selected.
    connect(state, &BrowserState::folderChanged, this, [this] {
        if (state->folder()) sidebar_->reveal(*state->folder());
    });
    if (state->folder()) sidebar_->reveal(*state->folder());
}

void BrowserViewController::buildFull() {
    full_ = new FullView(FullViewServices{}, views_->fullStage());
    full_->setServices(pipelineServices(full_));
    auto* holder = new QVBoxLayout(views_->fullStage());
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(full_);
    // The full view is this browser's child: its callbacks never outlive the browser.
    full_->scroll->onWheel = [this](QWheelEvent* event) { return navigation_->wheel(event); };
    full_->onBack = [this] { state->setMode(ViewMode::grid); };
    full_->onDecoded = [this](double ms, const QString& what) { views_->statusLine().noteDecode(ms, what); };
    full_->info->onTag = [this](int tag) { actions->run(BrowserActions::tagCommand(tag)); };
    full_->info->onZoom = [this](std::optional<int> index) {
        full_->setZoom({!index, index.value_or(full_->zoom().index), std::nullopt});  // none is Fill
    };
    full_->info->onEditColours = [this] { editColours(); };
    applyPanels();
}

void BrowserViewController::followState() {
    grid_->follow();
    views_->follow();
    connect(grid_, &BrowserGrid::photoShown, this, [this](const QString& name) {
        if (onTitleChanged) onTitleChanged(name);
    });
    connect(state, &BrowserState::modeChanged, this, [this] {
        if (state->mode() == ViewMode::grid && onTitleChanged) onTitleChanged(titleFor(state->folder()));
    });
    // The bar reads the zoom of the photo the full view shows, and the status line tells a
    // little of everything: they follow after the views above.
    views_->fullBar().follow(full_);
    views_->statusLine().follow(full_);
}

// ---- Appearing and resizing ------------------------------------------------------------

void BrowserViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    views_->placeDivider();
    navigation_->watchKeys();
    state->setMode(ViewMode::grid);
    Q_EMIT appeared();
}

void BrowserViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    views_->fitToWidth();
}

// ---- Loading ---------------------------------------------------------------------------

void BrowserViewController::load(const QString& url) {
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(url));
    state->setFolder(path);
    Prefs::shared().setLastFolder(path);
    if (onTitleChanged) onTitleChanged(titleFor(path));
    const int token = ++loadToken_;
    // Only this browser's thumbnails and metadata are superseded: other tabs keep theirs.
    if (grid_) grid_->cancelThumbnails();
    MetadataLoader::cancel(metaLine_);
    refreshWork_->stop();
    showOpening(path);
    listInBackground(userInitiatedPool(), this, token, path, &BrowserViewController::finishLoad);
    QPointer<BrowserViewController> self(this);
    watcher_->watch(path, [self] {
        if (self) self->rescan();
    });
}

void BrowserViewController::showOpening(const QString& path) {
    if (views_) views_->showOpening(titleFor(path));  // still being built: shown once it is
}

void BrowserViewController::finishLoad(int token, Listing listing, const QString& folderPath) {
    if (token != loadToken_) return;  // a newer load has begun
    interacted_ = false;
    state->setListingError(listing.error);
    state->setAll(std::move(listing.photos), BrowserState::Keep::nothing);
    grid_->scrollToTop();
    if (startMode_ == ViewMode::full) {
        startMode_ = ViewMode::grid;
        if (const int count = int(state->visible().size()); count > 0) {
            state->setCurrent(std::min(1, count - 1));  // the second photo, or the only one
            state->setMode(ViewMode::full);
        }
    }
    startMetadata(state->all(), folderPath, true);
    Q_EMIT folderLoaded();
}

void BrowserViewController::rescan() {
    if (!state->folder()) return;
    listInBackground(utilityPool(), this, loadToken_, *state->folder(), &BrowserViewController::finishRescan);
}

void BrowserViewController::finishRescan(int token, Listing listing, const QString& folderPath) {
    if (token != loadToken_) return;
    state->setListingError(listing.error);  // the folder went, or came back
    std::vector<PhotoRef>& items = listing.photos;
    std::unordered_map<QString, PhotoRef> byPath;
    for (const auto& item : state->all()) byPath.emplace(item->path, item);  // the first one wins
    std::unordered_set<QString> listed;
    for (const auto& item : items) listed.insert(item->path);
    std::unordered_set<QString> known;
    for (const auto& [path, item] : byPath) known.insert(path);
    if (listed == known) return;  // sidecar writes and the like: nothing to show

    std::vector<PhotoRef> next;
    std::vector<PhotoRef> added;
    next.reserve(items.size());
    for (auto& item : items) {
        auto it = byPath.find(item->path);
        if (it != byPath.end()) {
            next.push_back(it->second);  // keeps its metadata, tag and identity
        } else {
            next.push_back(item);
            added.push_back(item);
        }
    }
    state->setAll(std::move(next), BrowserState::Keep::currentPhoto);
    if (!added.empty()) startMetadata(added, folderPath, false);
}

// ---- Commands --------------------------------------------------------------------------

void BrowserViewController::sortBy(SortKey key) {
    Prefs::shared().setSortKey(key);
    state->setSort(key, state->ascending());
    grid_->scrollToCurrent();
}

void BrowserViewController::flipSort() {
    const bool ascending = !state->ascending();
    Prefs::shared().setSortAscending(ascending);
    state->setSort(state->sortKey(), ascending);
    grid_->scrollToCurrent();
}

void BrowserViewController::chooseFolder() {
    if (!window() || !sheets) return;
    QPointer<BrowserViewController> self(this);
    FolderChooser::Request request{.purpose = QStringLiteral("openFolder"),
                                   .title = QStringLiteral("Open Folder"),
                                   .acceptText = QStringLiteral("Open"),
                                   .homeInLocations = options_.homeInLocations};
    sheets()->present(FolderChooser::make(request, window(), [self](const QString& folder) {
        if (self) self->load(folder);
    }));
}

void BrowserViewController::perform(BrowserCommand command) {
    using C = BrowserCommand;
    switch (command) {
    case C::openFolder: return chooseFolder();
    case C::open: return navigation_->openCurrent();
    case C::copyTo: return fileCommands_->transfer(false);
    case C::moveTo: return fileCommands_->transfer(true);
    case C::rename: return fileCommands_->renamePhotos();
    case C::showInFileManager: return fileCommands_->revealInFileManager();
    case C::editIn: return fileCommands_->editInApp();
    case C::moveToBin: return fileCommands_->moveToBin();
    case C::undo: return fileCommands_->undoStack->undo();
    case C::redo: return fileCommands_->undoStack->redo();
    case C::selectAll: return navigation_->selectAll();
    case C::showThumbnails: return state->setMode(ViewMode::grid);
    case C::showFullView: return navigation_->openCurrent();
    case C::toggleFilmstrip: return toggleFilmstrip();
    case C::toggleInfoPanel: return toggleInfo();
    case C::previousPhoto: return navigation_->step(-1);
    case C::nextPhoto: return navigation_->step(+1);
    case C::zoomIn: return navigation_->zoomIn();
    case C::zoomOut: return navigation_->zoomOut();
    case C::fill: return navigation_->toggleFit();
    case C::largerThumbnails: return grid_->nudgeThumbs(true);
    case C::smallerThumbnails: return grid_->nudgeThumbs(false);
    case C::sortByName: return sortBy(SortKey::name);
    case C::sortByCaptureTime: return sortBy(SortKey::capture);
    case C::sortByModified: return sortBy(SortKey::modified);
    case C::sortAscending: return flipSort();
    case C::clearTag: case C::tag1: case C::tag2: case C::tag3: case C::tag4: case C::tag5:
    case C::tag6: case C::tag7: case C::tag8: case C::tag9:
        return tagger_->apply(int(command) - int(C::clearTag));
    }
}

void BrowserViewController::showToast(const QString& text) { views_->showToast(text); }

void BrowserViewController::sayModuleProblems() {
    moduleProblems_ += ModuleProblems::instance().take();
    if (moduleProblems_.isEmpty() || sayingModuleProblem_) return;
    // One at a time, each for as long as the toast holds it (longer the longer it is) and
    // its fade: both modules may fail moments apart, and the toast holds a single message.
    const QString problem = moduleProblems_.takeFirst();
    showToast(problem);
    sayingModuleProblem_ = true;
    QTimer::singleShot(ToastView::holdFor(problem) + 500, this, [this] {
        sayingModuleProblem_ = false;
        sayModuleProblems();
    });
}

void BrowserViewController::toggleFilmstrip() {
    Prefs::shared().setShowFilmstrip(!Prefs::shared().showFilmstrip());
    applyPanels();
}

void BrowserViewController::toggleInfo() {
    Prefs::shared().setShowInfo(!Prefs::shared().showInfo());
    applyPanels();
}

void BrowserViewController::applyPanels() {
    full_->setFilmHeight(Prefs::shared().showFilmstrip() ? 96 : 0);
    full_->setInfoWidth(Prefs::shared().showInfo() ? 282 : 0);
}

// ---- Metadata --------------------------------------------------------------------------


void BrowserViewController::startMetadata(const std::vector<PhotoRef>& items, const QString& folderPath,
                                          bool fresh) {
    // The line's batches are for this browser: none arrives once it has gone.
    auto apply = [this](const MetadataLoader::Batch& batch, bool done) { metadataArrived(batch, done); };
    // A first load starts a new generation of this browser's line; photos added by a
    // rescan follow it without stopping it.
    if (fresh)
        MetadataLoader::shared().load(items, folderPath, apply, metaLine_);
    else
        MetadataLoader::shared().loadAdded(items, folderPath, apply, metaLine_);
}

void BrowserViewController::metadataArrived(const std::vector<std::pair<PhotoRef, Meta>>& batch, bool done) {
    for (const auto& [item, meta] : batch) {
        item->captured = meta.captured;
        item->pixelWidth = meta.width;
        item->pixelHeight = meta.height;
        item->orientation = meta.orientation;
        item->tag = meta.tag;
        item->metaLoaded = true;
    }
    // A stream of batches refreshes once, 0.35 seconds after the latest; the last at once.
    refreshWork_->start(done ? 0 : 350);
}

void BrowserViewController::refreshAfterMetadata() {
    if (interacted_ || state->mode() == ViewMode::full) {
        // Capture times reorder the list and tags can change what the filter shows;
        // otherwise only the tag colours change.
        if (state->sortKey() == SortKey::capture || !state->filter().empty())
            state->relist(BrowserState::Keep::currentPhoto);
        else
            state->notePhotosEdited();
        return;
    }
    // An untouched grid stays on the first photo of the new order.
    state->relist(BrowserState::Keep::nothing);
    if (!state->visible().empty()) grid_->scrollToTop();
}

void BrowserViewController::editColours() {
    // The Settings window, where the colours are chosen, belongs to the application.
    if (onEditColours) onEditColours();
}

