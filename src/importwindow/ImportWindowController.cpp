#include "importwindow/ImportWindowController.h"
#include "controls/SheetQueue.h"
#include "import/Cards.h"
#include "import/ImportNaming.h"
#include "import/ImportSources.h"
#include "importwindow/DoneScreen.h"
#include "importwindow/ImportWindow.h"
#include "importwindow/ImportingScreen.h"
#include "importwindow/ReadyScreen.h"
#include "library/ByteCount.h"
#include "library/Prefs.h"
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {
constexpr int kReplanPause = 350;  // milliseconds after the last keystroke

std::optional<QString> picturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) return std::nullopt;
    return pictures;
}

double nowSeconds() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }
}  // namespace

ImportWindowController::ImportWindowController(std::optional<ImportSource> source, std::optional<Preview> preview,
                                               QObject* parent)
    : QObject(parent), preview_(std::move(preview)), run_(new ImportRun(this)) {
    connect(run_, &ImportRun::planned, this, &ImportWindowController::apply);
    connect(run_, &ImportRun::progressed, this, &ImportWindowController::handle);
    connect(run_, &ImportRun::finished, this, &ImportWindowController::finished);
    connect(run_, &ImportRun::ejected, this, &ImportWindowController::ejected);

    window_ = new ImportWindow;
    window_->shouldClose = [this] { return windowShouldClose(); };
    window_->setWindowTitle(QStringLiteral("Import"));
    window_->resize(1200, 800);
    window_->setMinimumSize(1040, 700);
    container_ = new QStackedWidget(window_);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container_);
    sheets_ = new SheetQueue(window_);
    replanTimer_ = new QTimer(this);
    replanTimer_->setSingleShot(true);
    replanTimer_->setInterval(kReplanPause);
    connect(replanTimer_, &QTimer::timeout, this, &ImportWindowController::replan);

    if (preview_) {
        main_ = preview_->main;
        backup_ = preview_->backup;
    } else {
        main_ = Prefs::shared().importMain();
        if (!main_) main_ = picturesFolder();
        backup_ = Prefs::shared().importBackup();
    }
    ready_ = new ReadyScreen(*this);
    container_->addWidget(ready_);
    if (preview_) {
        ready_->setOptions(false, false);
        if (preview_->folder) {
            ready_->setFolderText(*preview_->folder);
            folderEdited_ = true;
        }
    } else {
        ready_->setOptions(Prefs::shared().importEject(), Prefs::shared().importOpenAfter());
    }
    showView(ready_);
    ready_->refreshDestinations();
    setSource(std::move(source));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window_->move(screen->availableGeometry().center() - window_->rect().center());
}

ImportWindowController::~ImportWindowController() { delete window_; }

QWidget* ImportWindowController::window() const { return window_; }

void ImportWindowController::showWindow() {
    window_->show();
    window_->raise();
    window_->activateWindow();
    if (QWidget* focused = window_->focusWidget()) focused->clearFocus();
}

void ImportWindowController::showView(QWidget* screen) {
    if (container_->indexOf(screen) < 0) container_->addWidget(screen);
    container_->setCurrentWidget(screen);
    // Only the ready screen is kept; the others are made anew for each import.
    for (int i = container_->count() - 1; i >= 0; --i) {
        QWidget* other = container_->widget(i);
        if (other == screen || other == ready_) continue;
        container_->removeWidget(other);
        other->deleteLater();
    }
}

void ImportWindowController::setTitle(const QString& title) { window_->setWindowTitle(title); }

QString ImportWindowController::folderText() const { return ready_->folderText(); }

QStringList ImportWindowController::bases() const {
    if (!main_) return {};
    QStringList out{*main_};
    if (backup_) out << *backup_;
    return out;
}

// ---- The source --------------------------------------------------------------------

void ImportWindowController::setSource(std::optional<ImportSource> source) {
    if (phase_ == Phase::importing) return;
    source_ = std::move(source);
    scan_.reset();
    plan_.reset();
    camera_.reset();
    if (!preview_ && !folderEdited_)
        ready_->setFolderText(source_ ? ImportNaming::rememberedFolder(*source_).value_or(QString()) : QString());
    if (phase_ == Phase::done) {
        phase_ = Phase::ready;
        showView(ready_);
        setTitle(QStringLiteral("Import"));
        Q_EMIT phaseChanged(phase_);
    }
    ready_->refreshSource();
    rescan();
}

void ImportWindowController::cardsChanged(const std::optional<QString>& removedVolume) {
    if (phase_ != Phase::ready) return;
    const bool sourceGone = removedVolume && source_ &&
                            QDir::cleanPath(source_->root) == QDir::cleanPath(*removedVolume);
    if (!sourceGone && source_) return;
    const std::vector<ImportSource> cards = Cards::mounted();
    if (sourceGone) setSource(cards.empty() ? std::nullopt : std::optional<ImportSource>(cards.front()));
    else if (!cards.empty()) setSource(cards.front());
}

QMenu* ImportWindowController::makeSourceMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    const std::vector<ImportSource> cards = Cards::mounted();
    for (const ImportSource& card : cards) {
        QAction* item = menu->addAction(card.name);
        item->setData(card.root);
        item->setCheckable(true);
        item->setChecked(source_ && source_->root == card.root);
        const QString root = card.root;
        connect(item, &QAction::triggered, this, [this, root] { pickCard(root); });
    }
    if (!cards.empty()) menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Choose a Folder…")), &QAction::triggered, this,
            &ImportWindowController::pickFolder);
    return menu;
}

void ImportWindowController::chooseSource(QWidget* button) {
    QMenu* menu = makeSourceMenu(button);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(button->mapToGlobal(QPoint(0, button->height() + 4)));
}

void ImportWindowController::pickCard(const QString& root) {
    // The card may have gone since the menu was made.
    if (auto card = Cards::source(root)) {
        folderEdited_ = false;
        setSource(std::move(card));
    }
}

void ImportWindowController::pickFolder() {
    auto* panel = new QFileDialog(window_, QStringLiteral("Choose a card, or a folder of photos to import"));
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Import From Here"));
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& folder) {
        if (!folder.isEmpty()) useSourceFolder(folder);
    });
    sheets_->present(panel);
}

void ImportWindowController::useSourceFolder(const QString& path) {
    folderEdited_ = false;
    setSource(ImportSources::forFolder(path));
}

// ---- Destinations and options --------------------------------------------------------

namespace {
QFileDialog* destinationPanel(QWidget* window) {
    auto* panel = new QFileDialog(window, QStringLiteral("Choose the folder the photos go in. Each import makes its own folder inside it."));
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Copy Here"));
    return panel;
}
}  // namespace

void ImportWindowController::chooseMain() {
    QFileDialog* panel = destinationPanel(window_);
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& folder) {
        if (!folder.isEmpty()) useDestination(ImportSafety::Role::main, folder);
    });
    sheets_->present(panel);
}

void ImportWindowController::chooseBackup() {
    QFileDialog* panel = destinationPanel(window_);
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& folder) {
        if (!folder.isEmpty()) useDestination(ImportSafety::Role::backup, folder);
    });
    sheets_->present(panel);
}

void ImportWindowController::useDestination(ImportSafety::Role role, const QString& folder) {
    if (Cards::isOnCard(folder)) {
        auto* alert = new QMessageBox(window_);
        alert->setText(QStringLiteral("That’s on the card"));
        alert->setInformativeText(QStringLiteral("Quillmoor never writes to a card. Choose a folder on your computer or another drive."));
        sheets_->present(alert);
        return;
    }
    const QString path = QDir::cleanPath(folder);
    if (role == ImportSafety::Role::main) {
        main_ = path;
        if (!preview_) Prefs::shared().setImportMain(path);
    } else {
        backup_ = path;
        if (!preview_) Prefs::shared().setImportBackup(path);
    }
    ready_->refreshDestinations();
    replan();
}

void ImportWindowController::removeBackup() {
    backup_.reset();
    if (!preview_) Prefs::shared().setImportBackup(std::nullopt);
    ready_->refreshDestinations();
    replan();
}

void ImportWindowController::optionChanged() {
    if (preview_) return;
    Prefs::shared().setImportEject(ready_->ejectTicked());
    Prefs::shared().setImportOpenAfter(ready_->openTicked());
}

// ---- The folder name -------------------------------------------------------------------

void ImportWindowController::folderEdited() {
    folderEdited_ = true;
    replanTimer_->start();  // restarted by every keystroke: one re-plan after the last
}

void ImportWindowController::folderReturn() {
    // A name typed since the last plan waits for its re-plan: Return never imports a
    // plan made for another name.
    if (checks_.importEnabled && plan_ && ImportSafety::trimmedName(folderText()) == plan_->folderName)
        startImport();
}

// ---- Scanning and planning -------------------------------------------------------------

void ImportWindowController::rescan() {
    // A plan of an earlier scan no longer says what is on the source.
    plan_.reset();
    spaceProblems_.clear();
    scanning_ = source_.has_value();
    if (!source_) {
        run_->supersede();
        ready_->refreshContents();
        refreshChecks();
        return;
    }
    ready_->refreshContents();
    refreshChecks();
    run_->scan(*source_, ImportSafety::trimmedName(folderText()), bases());
}

void ImportWindowController::replan() {
    replanTimer_->stop();
    if (!source_ || !scan_) {
        rescan();
        return;
    }
    const QString name = ImportSafety::trimmedName(folderText());
    const QStringList destinations = bases();
    if (!name.isEmpty() && !destinations.isEmpty()) {
        run_->plan(*source_, *scan_, camera_, name, destinations);
    } else {
        run_->supersede();
        plan_.reset();
        spaceProblems_.clear();
        ready_->refreshContents();
    }
    refreshChecks();
}

void ImportWindowController::apply(const ImportRun::Planned& planned) {
    scan_ = planned.scan;
    camera_ = planned.camera;
    plan_ = planned.plan;
    spaceProblems_ = planned.spaceProblems;
    scanning_ = false;
    if (ImportSafety::trimmedName(folderText()).isEmpty()) ready_->setFolderText(plan_->folderName);
    ready_->refreshSource();
    ready_->refreshContents();
    refreshChecks();
    if (preview_ && preview_->start && phase_ == Phase::ready && !autoStarted_) {
        autoStarted_ = true;  // once: Try Again in a preview shows the ready screen
        begin(true);
    }
}

void ImportWindowController::refreshChecks() {
    ReadyChecks::Inputs in;
    in.source = source_;
    in.main = main_;
    in.backup = backup_;
    in.folderText = folderText();
    in.plan = plan_ ? &*plan_ : nullptr;
    in.spaceProblems = spaceProblems_;
    in.hasScan = scan_.has_value();
    checks_ = ReadyChecks::evaluate(in);
    ready_->refreshChecks();
}

bool ImportWindowController::planIsCurrent() const {
    if (!plan_ || !source_ || !(plan_->source == *source_)) return false;
    if (plan_->folderName != ImportSafety::trimmedName(folderText())) return false;
    QStringList planned;
    for (const ImportTarget& t : plan_->targets) planned << t.base;
    return planned == bases();
}

// ---- Running an import -----------------------------------------------------------------

void ImportWindowController::startImport() { begin(false); }

void ImportWindowController::begin(bool automatic) {
    if (phase_ != Phase::ready || !plan_ || plan_->newIndices().empty() || !source_) return;
    // A name or destination changed after the last plan: plan again, import nothing.
    if (!planIsCurrent()) {
        replan();
        return;
    }
    if (!automatic) {
        refreshChecks();
        if (!checks_.importEnabled) return;
    }
    ImportRun::Options options;
    if (preview_) {
        options.slowSeconds = preview_->slow;
        options.historyFolder = preview_->historyFolder;
    }
    const QStringList refused = run_->start(*plan_, camera_, options);
    if (!refused.isEmpty()) {
        // Only a start that skips the checks (the preview's) meets this: say why.
        for (const QString& reason : refused) std::fprintf(stderr, "The import can't start: %s\n", qPrintable(reason));
        auto* alert = new QMessageBox(window_);
        alert->setText(QStringLiteral("The import can’t start"));
        alert->setInformativeText(refused.join(u'\n'));
        sheets_->present(alert);
        refreshChecks();
        return;
    }
    replanTimer_->stop();
    if (!preview_) ImportNaming::remember(*source_, plan_->folderName, nowSeconds());

    importedPlan_ = plan_;
    rows_ = importedPlan_->newIndices();
    rowOf_.clear();
    for (int r = 0; r < int(rows_.size()); ++r) rowOf_[rows_[std::size_t(r)]] = r;
    ledger_.clear();
    bytesDone_ = 0;
    bytesTotal_ = 0;
    for (int i : rows_) bytesTotal_ += importedPlan_->files[std::size_t(i)].size;
    started_ = QDateTime::currentDateTime();
    result_.reset();
    receipts_.clear();
    phase_ = Phase::importing;
    importing_ = new ImportingScreen(*this);
    showView(importing_);
    refreshCounts();
    Q_EMIT phaseChanged(phase_);
}

void ImportWindowController::handle(const ImportEngine::Event& e) {
    if (phase_ != Phase::importing || !importing_) return;
    ImportProgress::update(ledger_, e);
    using E = ImportEngine::Event;
    switch (e.kind) {
    case E::started:
        importing_->reload(e.file);
        importing_->scrollTo(e.file);
        break;
    case E::writing: importing_->reload(e.file); break;
    case E::checked:
    case E::done:
    case E::failed:
        importing_->reload(e.file);
        refreshCounts();
        break;
    case E::bytes:
        bytesDone_ = e.bytesDone;
        bytesTotal_ = e.bytesTotal;
        importing_->updateProgress();
        break;
    }
}

void ImportWindowController::refreshCounts() {
    const auto counts = ImportProgress::countsOf(ledger_, int(importedPlan_->targets.size()));
    if (importing_) importing_->refreshCounts(counts);
    setTitle(QStringLiteral("Import · %1 of %2").arg(counts.copied).arg(rows_.size()));
}

void ImportWindowController::finished(const ImportEngine::Result& result, const QStringList& receipts) {
    result_ = result;
    receipts_ = receipts;
    phase_ = Phase::done;
    allSafe_ = ImportProgress::allSafe(*importedPlan_, result);
    ejectNote_.reset();
    ejecting_ = false;
    const ImportSource& from = importedPlan_->source;
    if (allSafe_ && from.isCard && ready_->ejectTicked() && !preview_) {
        if (onReleaseCard) onReleaseCard(from.root);  // nothing of ours may hold the card
        ejecting_ = true;
        run_->eject(from.root);
    }
    done_ = new DoneScreen(*this);
    showView(done_);
    setTitle(QStringLiteral("Import finished"));
    Q_EMIT phaseChanged(phase_);
    if (allSafe_ && ready_->openTicked() && !preview_) openImported();
    if (afterStop) {
        const auto callback = std::move(afterStop);
        afterStop = nullptr;
        callback();
    }
    if (closeWhenDone_) {
        closeWhenDone_ = false;
        window_->close();
    }
}

void ImportWindowController::ejected(const QString& error) {
    ejecting_ = false;
    ejectNote_ = error.isEmpty()
                     ? QStringLiteral("The card has been ejected, so you can take it out.")
                     : QStringLiteral("Quillmoor couldn’t eject the card because something else is using it. Eject it in the file manager when you’re ready.");
    if (done_) done_->refreshEject();
}

void ImportWindowController::openImported() {
    if (importedPlan_ && !importedPlan_->targets.empty() && onOpenFolder) onOpenFolder(importedPlan_->targets[0].folder);
}

void ImportWindowController::stopImport() {
    if (phase_ != Phase::importing) return;
    run_->stop();
    if (importing_) importing_->markStopping();
}

void ImportWindowController::tryAgain() {
    if (phase_ != Phase::done) return;
    phase_ = Phase::ready;
    showView(ready_);
    setTitle(QStringLiteral("Import"));
    Q_EMIT phaseChanged(phase_);
    rescan();
}

void ImportWindowController::cancel() { window_->close(); }

bool ImportWindowController::windowShouldClose() {
    if (phase_ != Phase::importing) return true;
    askToStop();
    return false;
}

void ImportWindowController::askToStop() {
    if (askingToStop_) return;
    askingToStop_ = true;
    auto* alert = new QMessageBox(window_);
    alert->setText(QStringLiteral("Stop the import?"));
    alert->setInformativeText(QStringLiteral("Quillmoor will finish and check the photo it’s on, then stop. Photos already copied stay safe, and the rest are copied next time."));
    QPushButton* keep = alert->addButton(QStringLiteral("Keep Importing"), QMessageBox::RejectRole);
    QPushButton* stop = alert->addButton(QStringLiteral("Stop Import"), QMessageBox::AcceptRole);
    alert->setDefaultButton(keep);
    alert->setEscapeButton(keep);
    connect(alert, &QMessageBox::finished, this, [this, alert, stop] {
        askingToStop_ = false;
        if (alert->clickedButton() != stop) return;
        if (phase_ != Phase::importing) {  // it ended while the question was open
            window_->close();
            return;
        }
        closeWhenDone_ = true;
        stopImport();
    });
    sheets_->present(alert);
}
