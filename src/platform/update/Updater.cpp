/*
 * Drives an update cycle from the feed to the replaced program file. A check creates the Session,
 * and its steps follow one another through callbacks: feedArrived, found, download,
 * downloadArrived, then install at once or a wait for the application to quit. Delegate and user
 * callbacks can end the session or let another begin, so code that continues after them compares
 * the session's id or its transfer. Failures end the session before they are reported, which
 * leaves the updater free for a new check.
 */
#include "platform/update/Updater.h"
#include "platform/SettingsStore.h"
#include "platform/update/ProgramVersion.h"
#include "platform/update/Relaunch.h"
#include "platform/update/UpdateAddress.h"
#include "platform/update/UpdateFeed.h"
#include "platform/update/UpdateInstaller.h"
#include "platform/update/UpdateSignature.h"
#include "platform/update/UpdateTransfer.h"
#include "platform/update/UpdaterDelegate.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>

namespace {
// 1 MiB, the limit on the bytes read for a feed.
constexpr qint64 largestFeed = 1 << 20;
// The slowest a download may come by default: a second for every this many bytes.
constexpr qint64 slowestDownloadBytesPerSecond = 64 * 1024;
constexpr qint64 checkInterval = 24 * 3600;  // seconds
constexpr int firstCheckDelayMs = 5000;      // the first folder loads before the network is asked
const QString lastCheckKey = QStringLiteral("lastUpdateCheck");
}  // namespace

// The state of one cycle. Its existence is what busy() reports and what makes beginCheck drop
// another check; endSession destroys it.
struct Updater::Session {
    quint64 id = 0;
    bool userInitiated = false;  // "Check for Updates…"
    bool userApproved = false;   // the user chose to install the offered build
    bool ready = false;          // downloaded and verified, waiting to be installed
    UpdateItem item;
    // Owned by the updater through QObject parentage and deleted from the event loop; the pointer
    // turns null by itself then.
    QPointer<UpdateTransfer> transfer;
    // The temporary file is removed when this object is destroyed, so the session must last until
    // the program has been replaced.
    std::unique_ptr<QTemporaryFile> download;
};

Updater::Setup Updater::Setup::forThisProgram() {
    Setup setup;
    setup.displayVersion = ProgramVersion::display();
    setup.buildVersion = ProgramVersion::build();
    setup.install = InstallLocation::ofRunningProgram();
    setup.settings = &SettingsStore::app();
    // An empty answer means the platform names no cache folder; the temporary folder stands in for
    // it.
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) cache = QDir::tempPath();
    setup.downloadFolder = cache + QLatin1Char('/') + SettingsStore::appDomain + QStringLiteral("/Updates");
    return setup;
}

Updater::Updater(UpdaterDelegate* delegate, UpdateUserDriver* ui, Setup setup)
    : delegate_(delegate), ui_(ui), setup_(std::move(setup)), network_(new QNetworkAccessManager(this)) {
    scheduled_.setSingleShot(true);
    connect(&scheduled_, &QTimer::timeout, this, [this] {
        // A check that begins stores its time before it returns, so the wait computed next is
        // about a full day.
        checkForUpdatesInBackground();
        scheduleNextCheck();
    });
    // The application object must exist before the updater is made, or a waiting update isn't
    // installed at quit.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Updater::installAtQuit);
}

// Defined here, where Session is a complete type, as its unique_ptr requires.
Updater::~Updater() { endSession(); }

// Before start() this just records the choice, and start() acts on it. A check already under way
// isn't stopped.
void Updater::setAutomaticallyChecksForUpdates(bool on) {
    automaticChecks_ = on;
    if (!on) scheduled_.stop();
    else if (started_ && !scheduled_.isActive()) scheduleNextCheck();
}

bool Updater::start(QString* error) {
    if (started_) return true;
    // The first problem found is kept in startError_, which a later check by the user shows. A
    // failed start can be tried again, as started_ stays false.
    startError_ = setup_.install.problem;
    if (startError_.isEmpty()) startError_ = UpdateSignature::unavailable();
    if (startError_.isEmpty() && publicKey().isEmpty())
        startError_ = QStringLiteral("The setting “updatePublicKey” doesn’t hold an Ed25519 public key, "
                                     "so updates can’t be checked.");
    if (!startError_.isEmpty()) {
        if (error) *error = startError_;
        return false;
    }
    started_ = true;
    if (automaticChecks_) scheduleNextCheck();
    return true;
}

void Updater::scheduleNextCheck() {
    if (!automaticChecks_) return;
    const double last = setup_.settings->value(lastCheckKey).toDouble(0);
    const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    // With a last check 20 hours ago, 86,400 - 72,000 leaves 14,400 seconds. An overdue or missing
    // time gives 0, and a time in the future can't delay the check beyond a day.
    const double wait = std::clamp(last + checkInterval - now, 0.0, static_cast<double>(checkInterval));
    // At most 86,400,000 ms, which fits an int.
    scheduled_.start(std::max(firstCheckDelayMs, static_cast<int>(wait * 1000)));
}

std::optional<QUrl> Updater::feedURL() const { return UpdateAddress::configured(*setup_.settings).url; }

QByteArray Updater::publicKey() const {
    const QJsonValue stored = setup_.settings->value(QStringLiteral("updatePublicKey"));
    // The built-in key is used when the setting isn't a string. A string that holds no valid key
    // gives an empty result instead of falling back.
    return UpdateSignature::publicKeyFromText(stored.isString() ? stored.toString()
                                                                : ProgramVersion::builtInUpdateKey());
}

void Updater::checkForUpdatesInBackground() { beginCheck(false); }

void Updater::checkForUpdates() { beginCheck(true); }

void Updater::beginCheck(bool userInitiated) {
    if (!started_) {
        if (userInitiated && ui_) ui_->showCannotUpdate(startError_);
        return;
    }
    if (session_) return;
    session_ = std::make_unique<Session>();
    session_->id = ++sessions_;
    session_->userInitiated = userInitiated;
    // Stored before the outcome is known, so a check that fails isn't repeated at the next start
    // within the day either.
    setup_.settings->setValue(lastCheckKey, static_cast<double>(QDateTime::currentSecsSinceEpoch()));

    const UpdateAddress::Feed feed = UpdateAddress::configured(*setup_.settings);
    if (!feed.url) {
        const QString problem = feed.problem.isEmpty() ? QStringLiteral("No update feed is set.") : feed.problem;
        // Deferred so that the caller of the check has returned before the failure is reported, as
        // with a network error.
        later([this, problem] { abort(problem); });
        return;
    }
    auto* transfer =
        new UpdateTransfer(*network_, *feed.url, {largestFeed, setup_.feedDeadline}, nullptr, this);
    session_->transfer = transfer;
    const QUrl address = *feed.url;
    connect(transfer, &UpdateTransfer::finished, this, [this, transfer, address](const QString& error) {
        // The transfer is still emitting this signal, so it can't be deleted directly; its body
        // stays readable for the call below.
        transfer->deleteLater();
        // A transfer from a cancelled session no longer matches and is ignored.
        if (session_ && session_->transfer == transfer) feedArrived(transfer->body(), address, error);
    });
}

void Updater::feedArrived(const QByteArray& body, const QUrl& feed, const QString& error) {
    if (!error.isEmpty()) {
        abort(QStringLiteral("The update feed couldn’t be read. %1").arg(error));
        return;
    }
    const UpdateFeed::Parsed parsed = UpdateFeed::parse(body, feed);
    if (!parsed.error.isEmpty()) {
        abort(parsed.error);
        return;
    }
    const std::optional<UpdateItem> newer = UpdateFeed::newestAfter(parsed.items, setup_.buildVersion);
    if (newer) found(*newer);
    else notFound();
}

void Updater::notFound() {
    // Read first, because endSession destroys the session.
    const bool show = session_->userInitiated;
    endSession();
    if (delegate_) delegate_->didNotFindUpdate();
    if (show && ui_) ui_->showUpToDate(setup_.displayVersion);
}

void Updater::found(const UpdateItem& item) {
    session_->item = item;
    const quint64 id = session_->id;
    if (delegate_) delegate_->didFindValidUpdate(item);
    // The delegate may have cancelled, or cancelled and begun another check, during the call
    // above.
    if (!session_ || session_->id != id) return;
    if (automaticDownloads_) {
        download();
    } else if (ui_) {
        // The user may answer long after the updater is gone, so the reply holds a guarded pointer
        // and the session's id.
        QPointer<Updater> self(this);
        ui_->showUpdateFound(item, setup_.displayVersion, [self, id](bool install) {
            if (!self || !self->session_ || self->session_->id != id) return;
            if (!install) return self->endSession();
            self->session_->userApproved = true;
            self->download();
        });
    } else {
        // With nobody to ask, the session ends here; otherwise it would block later checks.
        endSession();
    }
}

void Updater::download() {
    // A folder that can't be made shows up as a failure to open the file just below.
    QDir().mkpath(setup_.downloadFolder);
    auto file = std::make_unique<QTemporaryFile>(setup_.downloadFolder + QStringLiteral("/download-XXXXXX"));
    if (!file->open()) {
        failDownload(QStringLiteral("The download couldn’t be saved in “%1” (%2).")
                         .arg(setup_.downloadFolder, file->errorString()));
        return;
    }
    // The session takes the file before the transfer gets a plain pointer to it, since the sink
    // must outlive the transfer's writing.
    session_->download = std::move(file);
    // Never more than the signed length, and never longer than the slowest link could take.
    const qint64 length = session_->item.length;
    // A 64 MiB download gets 120 seconds plus 67,108,864 / 65,536 = 1024 seconds, about 19 minutes
    // in all.
    const std::chrono::milliseconds deadline =
        setup_.downloadDeadline.count() > 0
            ? setup_.downloadDeadline
            : std::chrono::minutes(2) + std::chrono::seconds(length / slowestDownloadBytesPerSecond);
    auto* transfer = new UpdateTransfer(*network_, session_->item.url, {length, deadline},
                                        session_->download.get(), this);
    session_->transfer = transfer;
    // Shown at 0 bytes so that the user can cancel before the first chunk comes. An automatic
    // download stays silent.
    if (session_->userApproved && ui_) ui_->showDownloadProgress(session_->item, 0, [this] { cancel(); });
    connect(transfer, &UpdateTransfer::progress, this, [this, transfer](qint64 received) {
        if (session_ && session_->transfer == transfer && session_->userApproved && ui_)
            ui_->showDownloadProgress(session_->item, received, [this] { cancel(); });
    });
    connect(transfer, &UpdateTransfer::finished, this, [this, transfer](const QString& error) {
        transfer->deleteLater();
        if (!session_ || session_->transfer != transfer) return;
        const qint64 received = transfer->received();
        const std::optional<Sha256::Digest> digest = transfer->takeSha256();
        // A digest that couldn't be computed becomes an empty array, which verify() refuses before
        // it compares anything.
        downloadArrived(received, digest ? QByteArray(reinterpret_cast<const char*>(digest->data()), 32) : QByteArray(),
                        error);
    });
}

void Updater::downloadArrived(qint64 received, const QByteArray& sha256, const QString& error) {
    if (!error.isEmpty()) return failDownload(error);
    // The transfer's limit stops a body that is too long; this catches one that ended early
    // without a network error.
    if (received != session_->item.length)
        return failDownload(QStringLiteral("The download ended after %1 of %2 bytes.")
                                .arg(received)
                                .arg(session_->item.length));
    if (const QString problem = verify(received, sha256); !problem.isEmpty()) return abort(problem);
    // Set after all checks have passed; install and installAtQuit both refuse a session without
    // it.
    session_->ready = true;
    const quint64 id = session_->id;
    if (delegate_) delegate_->didDownloadUpdate(session_->item);
    if (!session_ || session_->id != id) return;
    // A user who chose to install expects the restart. An automatic download waits instead.
    if (session_->userApproved) install(true);
    else readyToInstall();
}

QString Updater::verify(qint64 received, const QByteArray& sha256) const {
    const UpdateItem& item = session_->item;
    if (sha256.isEmpty())
        return QStringLiteral("The SHA-256 of the downloaded update couldn’t be computed, so it wasn’t installed.");
    if (sha256 != item.sha256)
        return QStringLiteral("The downloaded update doesn’t match the SHA-256 its feed gives, so it "
                              "wasn’t installed.");
    // Built from the measured length and hash, which by now equal the feed's. The signature
    // thereby also binds the two version texts: changing either one in the feed makes this check
    // fail.
    const QByteArray statement =
        UpdateSignature::statement(item.displayVersion, item.buildVersion, received, sha256);
    if (!UpdateSignature::verify(publicKey(), statement, item.signature))
        return QStringLiteral("The downloaded update isn’t signed with Quillmoor’s update key, so it "
                              "wasn’t installed.");
    return {};
}

void Updater::readyToInstall() {
    // Either the delegate takes the installation over, or it happens when the application quits.
    const quint64 id = session_->id;
    // The delegate may keep installNow beyond this call, so it checks that the updater and this
    // session still exist.
    QPointer<Updater> self(this);
    const auto installNow = [self, id] {
        if (self && self->session_ && self->session_->id == id) self->install(false);
    };
    // Without a delegate nothing more happens here: the session stays ready, and installAtQuit
    // finds it.
    if (delegate_) delegate_->willInstallUpdateOnQuit(session_->item, installNow);
}

void Updater::install(bool relaunch) {
    // installationStarted_ is shared with installAtQuit, so a second request can't replace the
    // program while one is under way.
    if (!session_ || !session_->ready || installationStarted_) return;
    installationStarted_ = true;
    const quint64 id = session_->id;
    if (delegate_) delegate_->willInstallUpdate(session_->item);
    if (!session_ || session_->id != id) return;
    if (session_->userApproved && ui_) ui_->showInstalling(session_->item);
    if (const QString error = replaceProgram(); !error.isEmpty()) {
        // Cleared so that a later cycle can install again.
        installationStarted_ = false;
        abort(QStringLiteral("The update couldn’t be installed: %1. Quillmoor wasn’t changed.").arg(error));
        return;
    }
    // Ended after the replacement, which reads the session's temporary file, and before quitting,
    // so that installAtQuit finds nothing left to do.
    endSession();
    // The program file is the new one now; this process still runs the old one.
    if (relaunch) {
        Relaunch::request(setup_.install.executable);
        QCoreApplication::quit();
    } else {
        QCoreApplication::exit(0);
    }
}

// Needs a live session with a downloaded file. An empty text means the program was replaced.
QString Updater::replaceProgram() {
    return UpdateInstaller::replaceProgram(session_->download->fileName(), setup_.install.executable,
                                           session_->item.length, session_->item.sha256);
}

// Runs inside aboutToQuit, so the replacement is done directly and not queued for an event loop
// that is ending. The program isn't started again.
void Updater::installAtQuit() {
    if (!session_ || !session_->ready || installationStarted_) return;
    installationStarted_ = true;
    if (delegate_) delegate_->willInstallUpdate(session_->item);
    // The delegate may have cancelled in the call above, which would have removed the file.
    if (session_) replaceProgram();  // the application is ending: there is nobody left to tell
    endSession();
}

void Updater::failDownload(const QString& error) {
    // Copied because the delegate receives the item after the session that held it is gone.
    const UpdateItem item = session_->item;
    const bool show = session_->userApproved;
    endSession();
    if (delegate_) delegate_->failedToDownloadUpdate(item, error);
    if (show && ui_) ui_->showUpdateError(QStringLiteral("The update couldn’t be downloaded. %1").arg(error));
}

void Updater::abort(const QString& error) {
    // Background failures reach the delegate alone. The choice is read before the session is
    // destroyed.
    const bool show = session_ && (session_->userInitiated || session_->userApproved);
    endSession();
    if (delegate_) delegate_->didAbortWithError(error);
    if (show && ui_) ui_->showUpdateError(error);
}

void Updater::cancel() { endSession(); }

void Updater::endSession() {
    if (!session_) return;
    // Moved out first, so code called from here sees no session and a nested call returns at once.
    // The file goes when this local does, after the transfer has been told to stop writing.
    std::unique_ptr<Session> ending = std::move(session_);
    if (ending->transfer) {
        ending->transfer->cancel();
        ending->transfer->deleteLater();
    }
    if (ending->userApproved && ui_) ui_->dismissProgress();
}

void Updater::later(std::function<void()> work) {
    // Session ids start at 1, and work queued without a session doesn't run. Using this as the
    // context drops the call if the updater is destroyed first.
    const quint64 id = session_ ? session_->id : 0;
    QMetaObject::invokeMethod(
        this,
        [this, id, work = std::move(work)] {
            if (session_ && session_->id == id) work();
        },
        Qt::QueuedConnection);
}
