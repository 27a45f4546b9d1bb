/*
 * Runs whole update cycles against a server on the loopback address, with a small file standing in
 * for the installed program. Each test sets the feed, the download and the settings first, then
 * starts an Updater, which copies its setup from the fixture, and waits in the event loop until it
 * is no longer busy. What happened is read from three places: the reports to a delegate, the
 * prompts shown to a user, and the files on disk. A cycle that fails has to leave the old
 * program's bytes in place and no other file beside it. The last tests cover copies that can't
 * update themselves and call the installer directly.
 */
#include "BrokenOpenSsl.h"
#include "LoopbackHttpServer.h"
#include "TestFolder.h"
#include "UpdateSigning.h"
#include "platform/SettingsStore.h"
#include "platform/update/Relaunch.h"
#include "platform/update/UpdateInstaller.h"
#include "platform/update/Updater.h"
#include "platform/update/UpdaterDelegate.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Every report of a cycle, in order.
struct Recorder : UpdaterDelegate {
    // Tests compare this list whole or by position, so both the texts and the order of reports
    // matter.
    QStringList events;
    bool installAtOnce = true;  // answers the offer to install on quit by installing now
    void didFindValidUpdate(const UpdateItem& i) override { events << "found " + i.displayVersion; }
    void didNotFindUpdate() override { events << "none"; }
    void didDownloadUpdate(const UpdateItem&) override { events << "downloaded"; }
    void failedToDownloadUpdate(const UpdateItem&, const QString& e) override { events << "download failed: " + e; }
    void didAbortWithError(const QString& e) override { events << "stopped: " + e; }
    void willInstallUpdate(const UpdateItem&) override { events << "installing"; }
    bool willInstallUpdateOnQuit(const UpdateItem&, const std::function<void()>& installNow) override {
        // Recorded before installNow() is called, because that call reports “installing” in turn
        // and the list has to show “ready” first. Returning true goes with having installed; with
        // false the update waits for the application to quit.
        events << "ready";
        if (installAtOnce) installNow();
        return installAtOnce;
    }
};

// What the user would have seen.
struct FakePrompts : UpdateUserDriver {
    QStringList shown;
    // The answer to the latest offer, kept so that a test can give it later. It is empty until an
    // offer is shown, which is what the tests wait for.
    std::function<void(bool)> reply;
    void showUpdateFound(const UpdateItem& i, const QString& current, std::function<void(bool)> r) override {
        shown << "offer " + i.displayVersion + " over " + current;
        reply = std::move(r);
    }
    void showUpToDate(const QString& current) override { shown << "up to date " + current; }
    void showCannotUpdate(const QString& reason) override { shown << "cannot: " + reason; }
    void showUpdateError(const QString& error) override { shown << "error: " + error; }
    void showDownloadProgress(const UpdateItem&, qint64, std::function<void()>) override {
        // Progress is reported as often as data comes in, so just the first report is kept;
        // otherwise the list would depend on how the transfer was split up.
        if (!shown.contains("downloading")) shown << "downloading";
    }
    void showInstalling(const UpdateItem&) override { shown << "installing"; }
    void dismissProgress() override { shown << "dismissed"; }
};

// The fixture: a program file, settings, a server and a signing key for each test. Tests may
// change program, downloads, the deadlines and the settings, but the first three reach an Updater
// just through setup(), so they have to be changed before started() or cycle() is called.
class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = folder.write("install/quillmoor", oldProgram);
        // Mode 0750, which is unlikely to be what a newly created file gets, so the install test
        // can tell that the mode was carried over to the new program.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup);
        settings.setValue("updateFeedURL", server.url("feed.json").toString());
        settings.setValue("updatePublicKey", key.publicKeyText());
    }

    // Reads the fixture's fields at the time of the call. The cast is needed because this method
    // is const while Setup takes a pointer it may write through; the settings member itself isn't
    // const.
    Updater::Setup setup() const {
        Updater::Setup s{"0.1", "0.1.0", InstallLocation::of(program), const_cast<SettingsStore*>(&settings),
                         downloads};
        s.feedDeadline = feedDeadline;
        s.downloadDeadline = downloadDeadline;
        return s;
    }
    std::unique_ptr<Updater> started(UpdaterDelegate* delegate, UpdateUserDriver* ui = nullptr) {
        auto updater = std::make_unique<Updater>(delegate, ui, setup());
        // No check starts by itself, so the requests and reports come from the calls the test
        // makes. Without a user interface updates download unasked; with one, the user has to be
        // asked first.
        updater->setAutomaticallyChecksForUpdates(false);
        updater->setAutomaticallyDownloadsUpdates(ui == nullptr);
        // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a
        // function that returns one.
        EXPECT_TRUE(updater->start());
        return updater;
    }
    void publish(const QJsonObject& entry) { server.serve("feed.json", feedOf({entry})); }
    // Build 99 is above the installed 0.1.0, so this entry is offered. The signature covers
    // newProgram's length and hash, whatever the server then sends for the address.
    QJsonObject newer(const QString& url = "pkg") const { return key.entry("9.9", "99", url, newProgram); }
    // Runs one background cycle to its end.
    QStringList cycle(Recorder& delegate) {
        auto updater = started(&delegate);
        updater->checkForUpdatesInBackground();
        // qWaitFor keeps the event loop running, which the transfers need. The cycle ends by
        // itself only if the delegate installs at once; with installAtOnce off the updater stays
        // busy and this wait would run out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !updater->busy(); }, 20000));
        return delegate.events;
    }
    // Names in the install and download folders together, hidden ones included, so a partial
    // download or a temporary copy shows up. A clean end gives just “quillmoor”. A download folder
    // that doesn't exist adds nothing.
    QStringList leftovers() const {
        return QDir(folder.file("install")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) +
               QDir(folder.file("downloads")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Has to stay the first member: settings and downloads are initialised from it, and members
    // are built in the order they are declared.
    TestFolder folder;
    SettingsStore settings{folder.file("settings.json")};
    LoopbackHttpServer server;
    UpdateSigningKey key;
    QString program;
    QString downloads = folder.file("downloads");
    // Far beyond the 20 seconds cycle() waits, so a deadline plays a part just in the test that
    // shortens it.
    std::chrono::milliseconds feedDeadline = std::chrono::minutes(2);
    std::chrono::milliseconds downloadDeadline = std::chrono::minutes(2);
    const QByteArray oldProgram = "old program";
    // 12 bytes 20000 times, 240000 in all: more than the 64 KiB disk used further down can hold.
    const QByteArray newProgram = QByteArray("new program ").repeated(20000);
};
}  // namespace

TEST_F(UpdaterTest, DownloadThatFailsAnyCheckLeavesTheProgramAsItWas) {
    UpdateSigningKey stranger;
    QJsonObject replayed = key.entry("0.0.9", "0.0.9", "pkg", newProgram);  // an older signed build
    // Relabelled after signing: the bytes, length and hash still match, but the signature was made
    // for 0.0.9, so just the signature check can refuse it.
    replayed["version"] = "9.9";
    replayed["build"] = "99";
    QByteArray altered = newProgram;
    // The length stays the same, so the size check passes and the hash has to find the difference.
    altered[100] = 'X';
    struct Case {
        const char* what;
        QJsonObject entry;
        LoopbackHttpServer::Response served;
        QString last;  // the start of the cycle's last report
    };
    // The start of the report tells which stage refused. Trouble with the transfer, the address or
    // the size is a failed download; bytes that arrived in full but have the wrong hash or
    // signature stop the cycle. The signed length is the upper limit, counted after decompression,
    // so a small gzip answer can exceed it as well.
    const Case cases[] = {
        {"other bytes", newer(), {200, altered}, "stopped: The downloaded update doesn’t match the SHA-256"},
        {"cut short", newer(), {200, newProgram, {}, 1000}, "download failed: "},
        {"too long", newer(), {200, newProgram + "more"}, "download failed: The server sent more than"},
        {"missing", newer(), {404, "gone"}, "download failed: The server answered 404 Not Found for http://127.0.0.1:"},
        {"another key", stranger.entry("9.9", "99", "pkg", newProgram), {200, newProgram},
         "stopped: The downloaded update isn’t signed with Quillmoor’s update key"},
        {"older build offered as newer", replayed, {200, newProgram},
         "stopped: The downloaded update isn’t signed with Quillmoor’s update key"},
        {"redirected to plain http", newer(), {302, "", "http://example.org/pkg"},
         "download failed: The server sent the request on to another address: http://example.org/pkg isn’t an https://"},
        {"plain http elsewhere", newer("http://example.org/pkg"), {200, newProgram},
         "download failed: http://example.org/pkg isn’t an https:// address"},
        {"redirect loop", newer(), {302, "", server.url("pkg").toString().toUtf8()},
         "download failed: The server kept sending the request for " + server.url("pkg").toString() +
             " on to other addresses (a redirect loop)."},
        {"a closed port", newer("http://127.0.0.1:1/pkg"), {200, newProgram},
         "download failed: http://127.0.0.1:1/pkg: Connection refused"},
        {"redirected to a closed port", newer(), {302, "", "http://127.0.0.1:1/pkg"},
         "download failed: http://127.0.0.1:1/pkg (where the server sent the request for " + server.url("pkg").toString() +
             "): Connection refused"},
        {"redirected to a file", newer(), {302, "", "file:///etc/passwd"},
         "download failed: The server sent the request for " + server.url("pkg").toString() +
             " on to file:///etc/passwd, which isn’t an http:// or https:// address, so it wasn’t followed."},
        {"gzip inflating past the length", newer(), LoopbackHttpServer::Response::gzipped(newProgram, 300),
         "download failed: The server sent more than the " + QString::number(newProgram.size()) +
             " bytes expected from " + server.url("pkg").toString() + "."},
        {"announced longer than signed", newer(), LoopbackHttpServer::Response::stream(qint64(1) << 40),
         "download failed: The server sent more than the " + QString::number(newProgram.size()) +
             " bytes expected from " + server.url("pkg").toString() + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        publish(c.entry);
        server.serve("pkg", c.served);
        Recorder delegate;
        const QStringList events = cycle(delegate);
        // Exactly two reports: the offer and the failure. “downloaded” must not appear, since it
        // is reported just for an update that has passed its checks.
        ASSERT_EQ(events.size(), 2) << events.join(" | ").toStdString();
        EXPECT_EQ(events[0], "found 9.9");
        EXPECT_TRUE(events[1].startsWith(c.last)) << events[1].toStdString();
        EXPECT_EQ(readAll(program), oldProgram);
        EXPECT_EQ(leftovers(), QStringList{"quillmoor"});
    }
}

TEST_F(UpdaterTest, VerifiedUpdateReplacesTheProgramInOneStep) {
    publish(newer("moved"));
    server.serve("moved", {302, "", server.url("pkg").toString().toUtf8()});  // loopback redirects are followed
    server.serve("pkg", newProgram);
    Recorder delegate;
    // The order is fixed: “downloaded” comes after the checks, “ready” offers the installation,
    // and “installing” follows because the delegate installs at once.
    EXPECT_EQ(cycle(delegate), QStringList({"found 9.9", "downloaded", "ready", "installing"}));
    EXPECT_EQ(readAll(program), newProgram);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(program).constData(), &st), 0);
    // 07777 keeps the permission bits along with set-user-ID, set-group-ID and sticky, and drops
    // the file type. 0750 is what SetUp gave the old program.
    EXPECT_EQ(st.st_mode & 07777, 0750u);  // the program's own permissions
    EXPECT_EQ(leftovers(), QStringList{"quillmoor"});
    EXPECT_TRUE(Relaunch::pending().isEmpty());  // the delegate's installation does not start it again
}

TEST_F(UpdaterTest, AnUpdateNobodyInstallsWaitsForTheApplicationToQuit) {
    publish(newer());
    server.serve("pkg", newProgram);
    Recorder delegate;
    delegate.installAtOnce = false;
    auto updater = started(&delegate);
    updater->checkForUpdatesInBackground();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.events.contains("ready"); }, 20000));
    EXPECT_EQ(readAll(program), oldProgram);
    // A verified update that waits to be installed still counts as busy, which is why this test
    // waits for “ready” and not for the end of the cycle.
    EXPECT_TRUE(updater->busy());
    // Sends the signal by name, as only QCoreApplication can emit it, and without ending the test
    // program. The checks below run with no event loop in between, so the installation has to be
    // finished when this call returns.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
    EXPECT_EQ(delegate.events, QStringList({"found 9.9", "downloaded", "ready", "installing"}));
    EXPECT_EQ(readAll(program), newProgram);
    EXPECT_FALSE(updater->busy());
}

TEST_F(UpdaterTest, FeedProblemsStopTheCycle) {
    struct Case {
        const char* what;
        // Without a value nothing new is served and the answer of the case before stays in place;
        // those cases set an address elsewhere, or none, and so don't reach it.
        std::optional<LoopbackHttpServer::Response> feed;
        QString feedSetting;
        QString report;
    };
    const QString here = server.url("feed.json").toString();
    // The limit for a feed is 1048576 bytes, 1 MiB. The oversized answer is 2 MiB and doesn't
    // announce its length, so the limit has to be applied while reading. “nothing newer” is the
    // one case that isn't an error: build 0.1.0 equals the installed one, so the report is “none”.
    const Case cases[] = {
        {"server error", LoopbackHttpServer::Response{500, "oops"}, here,
         "stopped: The update feed couldn’t be read. The server answered 500 Internal Server Error for " + here + "."},
        {"not JSON", LoopbackHttpServer::Response{200, "<html>"}, here, "stopped: The update feed isn’t valid JSON"},
        {"a closed port", std::nullopt, "http://127.0.0.1:1/feed.json",
         "stopped: The update feed couldn’t be read. http://127.0.0.1:1/feed.json: Connection refused"},
        {"no feed", std::nullopt, "", "stopped: No update feed is set."},
        {"plain http elsewhere", std::nullopt, "http://example.org/feed.json",
         "stopped: The update feed couldn’t be read. http://example.org/feed.json isn’t an https:// address"},
        {"nothing newer", LoopbackHttpServer::Response{200, feedOf({key.entry("0.1", "0.1.0", "pkg", "same")})}, here,
         "none"},
        {"larger than any feed", LoopbackHttpServer::Response::stream(2 << 20, LoopbackHttpServer::Response::unannounced),
         here, "stopped: The update feed couldn’t be read. The server sent more than the 1048576 bytes expected from " +
                   here + "."},
        {"redirect loop", LoopbackHttpServer::Response{302, "", here.toUtf8()}, here,
         "stopped: The update feed couldn’t be read. The server kept sending the request for " + here +
             " on to other addresses (a redirect loop)."},
        {"redirected to ftp", LoopbackHttpServer::Response{302, "", "ftp://example.org/feed.json"}, here,
         "stopped: The update feed couldn’t be read. The server sent the request for " + here +
             " on to ftp://example.org/feed.json, which isn’t an http:// or https:// address, so it wasn’t followed."},
        {"redirected to data", LoopbackHttpServer::Response{302, "", "data:text/plain,hello"}, here,
         "stopped: The update feed couldn’t be read. The server sent the request for " + here +
             " on to data:text/plain,hello, which isn’t an http:// or https:// address, so it wasn’t followed."},
        {"gzip inflating past any feed", LoopbackHttpServer::Response::gzipped(QByteArray(1 << 20, ' '), 64), here,
         "stopped: The update feed couldn’t be read. The server sent more than the 1048576 bytes expected from " +
             here + "."},
        {"damaged gzip", LoopbackHttpServer::Response::encoded("not gzip at all", "gzip"), here,
         "stopped: The update feed couldn’t be read. The compressed answer from " + here + " is damaged or cut short."},
        {"unasked encoding", LoopbackHttpServer::Response::encoded("{}", "br"), here,
         "stopped: The update feed couldn’t be read. The server sent " + here +
             " in an encoding that wasn’t asked for (br)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.feed) server.serve("feed.json", *c.feed);
        settings.setValue("updateFeedURL", c.feedSetting);
        Recorder delegate;
        const QStringList events = cycle(delegate);
        // One report and no “found”: a feed that can't be used ends the cycle before an update is
        // chosen.
        ASSERT_EQ(events.size(), 1) << events.join(" | ").toStdString();
        EXPECT_TRUE(events[0].startsWith(c.report)) << events[0].toStdString();
    }
    // Checked once for all the cases, as the server keeps its list of requests: even the valid
    // feed with an entry for “pkg” led to no download.
    EXPECT_FALSE(server.requests().contains("pkg"));
}

// A server that keeps the exchange alive with a byte now and then is stopped at the deadline
// of the whole exchange: the feed's, or the download's.
TEST_F(UpdaterTest, DripFedRepliesEndAtTheirDeadline) {
    // Set before cycle(), which copies them into the updater's setup. The reports below name the
    // same 2 seconds.
    feedDeadline = downloadDeadline = std::chrono::seconds(2);
    const QString here = server.url("feed.json").toString();
    const struct {
        const char* what;
        LoopbackHttpServer::Response feed, pkg;
        QStringList events;
    } cases[] = {
        {"feed", LoopbackHttpServer::Response::drip(feedOf({newer()}), 300), {200, newProgram},
         {"stopped: The update feed couldn’t be read. 127.0.0.1 didn’t finish answering within 2 seconds."}},
        {"download", {200, feedOf({newer()})}, LoopbackHttpServer::Response::drip(newProgram, 300),
         {"found 9.9", "download failed: 127.0.0.1 didn’t finish answering within 2 seconds."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.serve("feed.json", c.feed);
        server.serve("pkg", c.pkg);
        QElapsedTimer clock;
        clock.start();
        Recorder delegate;
        EXPECT_EQ(cycle(delegate), c.events);
        // Leaves a slow machine plenty of room above the 2 seconds, yet stays below the 20 that
        // cycle() waits, so a cycle that merely ran out of waiting time fails here too.
        EXPECT_LT(clock.elapsed(), 15000) << "the reply ran to its end";
        EXPECT_EQ(readAll(program), oldProgram);
        EXPECT_EQ(leftovers(), QStringList{"quillmoor"});
    }
}

// A folder on a full disk, for the download or for the installed program: the update stops
// and says the disk is full; the program stays as it was. Needs root, for a small tmpfs.
TEST_F(UpdaterTest, AFullDiskIsReportedAsSuch) {
    const QString full = folder.mkdir("full");
    // The user is checked first, so mount() is tried just as root. Even root may be refused, for
    // example in a container, and then the test is skipped as well.
    if (::geteuid() != 0 || ::mount("tmpfs", QFile::encodeName(full).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    // Detaches the mount even if something in it is still open. The guard is local, so it runs
    // before the fixture's folder is destroyed.
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(full).constData(), MNT_DETACH); });
    publish(newer());
    server.serve("pkg", newProgram);  // more than the disk holds

    // First the download folder is on the full disk: 240000 bytes don't fit into 65536, so the
    // cycle ends at the download.
    downloads = full;
    Recorder fullDownloads;
    QStringList events = cycle(fullDownloads);
    ASSERT_EQ(events.size(), 2) << events.join(" | ").toStdString();
    EXPECT_TRUE(events[1].startsWith("download failed: The download couldn’t be saved: the disk holding “" + full))
        << events[1].toStdString();
    EXPECT_TRUE(events[1].endsWith("” is full.")) << events[1].toStdString();
    // The part that had been saved is removed, so the disk isn't left full.
    EXPECT_TRUE(QDir(full).isEmpty());

    // Now the download has room and the installed program is on the small disk. The 11 bytes of
    // the old program fit there, but a copy of the new one beside it doesn't.
    downloads = folder.file("downloads");
    program = folder.write("full/quillmoor", oldProgram);
    Recorder fullInstall;
    events = cycle(fullInstall);
    // Found, downloaded, ready, installing, then the error: the full disk is noticed just while
    // the new program is being copied, after the installation was announced.
    ASSERT_EQ(events.size(), 5) << events.join(" | ").toStdString();
    EXPECT_EQ(events[4], "stopped: The update couldn’t be installed: the disk holding “" + full +
                             "” is full. Quillmoor wasn’t changed.");
    EXPECT_EQ(readAll(program), oldProgram);
    // leftovers() looks at the install and download folders, so the folder on the small disk is
    // listed here by itself.
    EXPECT_EQ(QDir(full).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"quillmoor"});
}

// A feed behind a certificate nobody vouches for is never read, reached directly or through a
// redirect.
TEST_F(UpdaterTest, CertificatesAreChecked) {
    if (!QSslSocket::supportsSsl() || QStandardPaths::findExecutable("openssl").isEmpty())
        GTEST_SKIP() << "no TLS here";
    QProcess openssl;
    // A self-signed certificate that names the right address and is valid today, so the one thing
    // wrong with it is that no known authority issued it. The key is left without a passphrase so
    // that it can be loaded below.
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                              "-keyout", folder.file("key.pem"), "-out", folder.file("cert.pem")});
    ASSERT_TRUE(openssl.waitForFinished(30000) && openssl.exitCode() == 0);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readAll(folder.file("cert.pem"))));
    tls.setPrivateKey(QSslKey(readAll(folder.file("key.pem")), QSsl::Ec));
    // Nothing here answers a request; the connection is meant to end during the TLS handshake.
    QSslServer tlsServer;
    tlsServer.setSslConfiguration(tls);
    ASSERT_TRUE(tlsServer.listen(QHostAddress::LocalHost));
    const QString feed = QStringLiteral("https://127.0.0.1:%1/feed.json").arg(tlsServer.serverPort());
    // The first hop is plain loopback http, which is allowed, so the certificate is met just after
    // the redirect.
    server.serve("moved", {302, "", feed.toUtf8()});
    for (const QString& asked : {feed, server.url("moved").toString()}) {
        SCOPED_TRACE(asked.toStdString());
        settings.setValue("updateFeedURL", asked);
        Recorder delegate;
        const QStringList events = cycle(delegate);
        ASSERT_EQ(events.size(), 1);
        EXPECT_TRUE(events[0].startsWith("stopped: The update feed couldn’t be read.")) << events[0].toStdString();
        // The report has to name the certificate; any other connection failure would also begin
        // with the text checked above.
        EXPECT_TRUE(events[0].contains("certificate")) << events[0].toStdString();
    }
}

TEST_F(UpdaterTest, TheUserIsAskedBeforeAnythingIsDownloaded) {
    publish(newer());
    server.serve("pkg", newProgram);
    FakePrompts prompts;
    auto updater = started(nullptr, &prompts);

    updater->checkForUpdatesInBackground();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(prompts.reply); }, 20000));
    EXPECT_EQ(prompts.shown, QStringList{"offer 9.9 over 0.1"});
    // Empties reply before calling the old one, so the next wait ends just when a new offer has
    // been made and not on this one left over.
    std::exchange(prompts.reply, {})(false);  // Later
    EXPECT_FALSE(updater->busy());
    // Turning the offer down ends the cycle with the feed as the only request: nothing was
    // downloaded ahead of the answer.
    EXPECT_EQ(server.requests(), QStringList{"feed.json"});

    updater->checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(prompts.reply); }, 20000));
    prompts.reply(true);  // Install and Restart
    ASSERT_TRUE(QTest::qWaitFor([&] { return !updater->busy(); }, 20000));
    // A declined version is offered again when the user asks for a check. The first offer left no
    // “dismissed” behind, since no progress had been shown.
    EXPECT_EQ(prompts.shown,
              QStringList({"offer 9.9 over 0.1", "offer 9.9 over 0.1", "downloading", "installing", "dismissed"}));
    EXPECT_EQ(readAll(program), newProgram);
    // An installation the user agreed to also asks for a restart, recorded as the program's
    // canonical path; one started by a delegate doesn't.
    EXPECT_EQ(Relaunch::pending(), QFileInfo(program).canonicalFilePath());
}

TEST_F(UpdaterTest, OnlyChecksTheUserAskedForShowTheirOutcome) {
    FakePrompts prompts;
    auto updater = started(nullptr, &prompts);
    server.serve("feed.json", {500, "oops"});
    updater->checkForUpdatesInBackground();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !updater->busy(); }, 20000));
    // The check failed, but the user hadn't asked for it, so neither the error nor anything else
    // is shown.
    EXPECT_TRUE(prompts.shown.isEmpty());

    updater->checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !updater->busy(); }, 20000));
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].startsWith("error: The update feed couldn’t be read.")) << prompts.shown[0].toStdString();

    // The same build as the installed one, so the check succeeds with nothing to offer, and the
    // user who asked is told so.
    server.serve("feed.json", feedOf({key.entry("0.1", "0.1.0", "pkg", "same")}));
    updater->checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !updater->busy(); }, 20000));
    EXPECT_EQ(prompts.shown.last(), "up to date 0.1");
}

TEST_F(UpdaterTest, ACopyThatCannotUpdateItselfSaysWhy) {
    struct Case { QString executable; QString reason; };
    // One program belongs to the system's packages, the other doesn't exist. The key and feed from
    // SetUp are valid, so the place of the program is the only reason to refuse.
    const Case cases[] = {
        {"/usr/bin/env", "Updates for Quillmoor come from the system’s package manager."},
        {folder.file("nothing-here"), "Quillmoor can’t find its own program file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable.toStdString());
        Updater::Setup s = setup();
        s.install = InstallLocation::of(c.executable);
        FakePrompts prompts;
        Updater updater(nullptr, &prompts, s);
        QString error;
        EXPECT_FALSE(updater.start(&error));
        EXPECT_TRUE(error.startsWith(c.reason)) << error.toStdString();
        // Asking for a check is still allowed after start() has failed; it shows the same reason
        // and makes no further prompt.
        updater.checkForUpdates();
        EXPECT_EQ(prompts.shown, QStringList{"cannot: " + error});
    }
    // The installed program is in order here, so the error has to come from the key and name the
    // setting to correct.
    settings.setValue("updatePublicKey", "not a key");
    Updater updater(nullptr, nullptr, setup());
    QString error;
    EXPECT_FALSE(updater.start(&error));
    EXPECT_TRUE(error.contains("updatePublicKey"));
}

// A libcrypto that loads but can't check Ed25519 is named as the reason, not the key setting.
TEST(Updater, SaysWhenOpenSslCannotCheckSignatures) {
    // The first process just runs this same test again in one where OpenSSL is broken and expects
    // it to pass. The code below the return runs in that second process.
    if (!BrokenOpenSsl::here()) {
        const BrokenOpenSsl::Run run = BrokenOpenSsl::rerunCurrentTest();
        EXPECT_EQ(run.status, 0) << run.output.toStdString();
        return;
    }
    TestFolder folder;
    const QString program = folder.write("install/quillmoor", "old program");
    // Makes the program a writable executable, so that the install location gives no reason to
    // refuse and the signature check is reached.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SettingsStore settings(folder.file("settings.json"));
    settings.setValue("updatePublicKey", "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=");  // RFC 8032's first key
    Updater updater(nullptr, nullptr, {"0.1", "0.1.0", InstallLocation::of(program), &settings, folder.file("downloads")});
    QString error;
    EXPECT_FALSE(updater.start(&error));
    EXPECT_EQ(error, "OpenSSL’s libcrypto here can’t check Ed25519 signatures, so updates can’t be checked.");
}

TEST_F(UpdaterTest, ACopyThatDoesNotReadBackAsVerifiedIsNeverPutInPlace) {
    const QString download = folder.write("download", newProgram);
    // The right length for a SHA-256 but not the hash of the download, while the size passed below
    // is correct, so just the hash can cause the refusal.
    QByteArray otherHash(32, 'x');
    // replaceProgram returns the error as text, and an empty text means success.
    EXPECT_FALSE(UpdateInstaller::replaceProgram(download, program, newProgram.size(), otherHash).isEmpty());
    EXPECT_EQ(readAll(program), oldProgram);
    // The refused copy is removed too, so just the old program is left.
    EXPECT_EQ(leftovers(), QStringList{"quillmoor"});
}

TEST_F(UpdaterTest, ReadOnlyInstallFolderDoesNotUpdateItself) {
    // Root isn't bound by the permissions set below, so the folder would still count as writable.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
    // Without write permission on the folder no file can be created or renamed in it, even though
    // the program file itself stays writable.
    QFile::setPermissions(folder.file("install"), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_TRUE(InstallLocation::of(program).problem.contains("is read-only"));
    EXPECT_FALSE(UpdateInstaller::replaceProgram(program, program, oldProgram.size(), {}).isEmpty());
    // Write permission comes back for the last check, which shows that the folder alone was the
    // obstacle, and so that the folder's contents can be deleted afterwards.
    QFile::setPermissions(folder.file("install"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(InstallLocation::of(program).selfContained());
}
