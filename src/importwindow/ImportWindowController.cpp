#include "importwindow/ImportWindowController.h"
#include "controls/SheetQueue.h"
#include "import/Cards.h"
#include "import/ImportNaming.h"
#include "importwindow/ImportWindow.h"
#include "importwindow/ReadyScreen.h"
#include "library/Prefs.h"
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int replanPause = 350;  // milliseconds after the last keystroke

std::optional<QString> picturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) return std::nullopt;
    return pictures;
}
}  // namespace

ImportWindowController::ImportWindowController(std::optional<ImportSource> source, std::optional<Preview> preview,
                                               QObject* parent)
    : QObject(parent), preview_(std::move(preview)), run_(new ImportRun(this)) {
    connect(run_, &ImportRun::planned, this, &ImportWindowController::apply);
    connect(run_, &ImportRun::progressed, this, &ImportWindowController::handle);
    connect(run_, &ImportRun::finished, this, &ImportWindowController::finished);
    connect(run_, &ImportRun::ejected, this, &ImportWindowController::ejected);
    connect(run_, &ImportRun::keepingAwakeChanged, this, &ImportWindowController::keepingAwakeChanged);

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
    replanTimer_->setInterval(replanPause);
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
