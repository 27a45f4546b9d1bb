// "--update-test" run as the whole program: a self-contained install of the built program
// in a temporary folder, against a feed that the test serves on 127.0.0.1.
#include "LoopbackHttpServer.h"
#include "TestFolder.h"
#include "UpdateSigning.h"
#include "platform/SettingsStore.h"
#include "platform/Sha256.h"
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <functional>
#include <tuple>

namespace {
// The same file, unchanged: same inode, size and modification time.
auto identity(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return std::make_tuple(st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

struct Outcome {
    int status = -1;
    QStringList lines;  // the test's own lines on standard error
};

class UpdateTestMode : public ::testing::Test {
protected:
    // A fresh install: the built program linked (or copied) into a folder of its own, so that
    // replacing the install's file never touches the build's.
    void install() {
        QFile::remove(program);
        const QByteArray built = QUILLMOOR_BINARY;
        if (::link(built.constData(), QFile::encodeName(program).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(QString::fromUtf8(built), program));
        }
    }

    // `meanwhile` is called with the running program once it has started.
    Outcome run(const std::function<void(QProcess&)>& meanwhile = {}) {
        QProcess process;
        process.start(program, {"--update-test"});
        EXPECT_TRUE(process.waitForStarted(10000));
        if (meanwhile) meanwhile(process);
        // The feed is served from this thread's event loop while the program runs.
        EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000));
        Outcome outcome;
        outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        for (const QString& line : QString::fromUtf8(process.readAllStandardError()).split('\n'))
            if (line.startsWith("update-test: ")) outcome.lines << line.mid(13);
        return outcome;
    }

    TestFolder folder;
    LoopbackHttpServer server;
    UpdateSigningKey key;
    const QString program = folder.mkdir("Quillmoor") + "/quillmoor";
    const QByteArray newProgram = QByteArray("#!/bin/sh\necho 'Quillmoor 9.9'\n").repeated(1000);
};
}  // namespace

TEST_F(UpdateTestMode, ReportsEachStageAndEndsWithTheOutcomesStatus) {
    const QString feed = server.url("feed.json").toString();
    UpdateSigningKey stranger;
    struct Case {
        const char* what;
        QByteArray feedBody;
        int feedStatus;
        QString feedSetting;
        QString keySetting;
        QStringList lines;  // a last line ending in "*" is matched by its start
        int status;
    };
    const QString publicKey = key.publicKeyText();
    const Case cases[] = {
        {"no update", feedOf({key.entry("0.0.1", "0.0.1", "pkg", newProgram)}), 200, feed, publicKey,
         {"checking " + feed, "no update found"}, 2},
        {"download fails", feedOf({key.entry("9.9", "99", "missing", newProgram)}), 200, feed, publicKey,
         {"checking " + feed, "found 9.9 (build 99)",
          "download failed: The server answered 404 Not Found for " + server.url("missing").toString() + "."},
         3},
        {"bad signature", feedOf({stranger.entry("9.9", "99", "pkg", newProgram)}), 200, feed, publicKey,
         {"checking " + feed, "found 9.9 (build 99)",
          "stopped: The downloaded update isn’t signed with Quillmoor’s update key, so it wasn’t installed."},
         4},
        {"feed answers 500", "oops", 500, feed, publicKey,
         {"checking " + feed,
          "stopped: The update feed couldn’t be read. The server answered 500 Internal Server Error for " + feed + "."},
         4},
        {"feed is not JSON", "<html>", 200, feed, publicKey,
         {"checking " + feed, "stopped: The update feed isn’t valid JSON*"}, 4},
        {"no feed", {}, 200, "", publicKey, {"checking no feed", "stopped: No update feed is set."}, 4},
        {"no key", {}, 200, feed, "not a key",
         {"couldn't start the updater: The setting “updatePublicKey” doesn’t hold an Ed25519 public key, so "
          "updates can’t be checked."},
         1},
    };
    server.serve("pkg", newProgram);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        install();
        const auto before = identity(program);
        server.serve("feed.json", {c.feedStatus, c.feedBody});
        SettingsStore::app().setValue("updateFeedURL", c.feedSetting);
        SettingsStore::app().setValue("updatePublicKey", c.keySetting);
        const Outcome outcome = run();
        EXPECT_EQ(outcome.status, c.status);
        ASSERT_EQ(outcome.lines.size(), c.lines.size()) << outcome.lines.join("\n").toStdString();
        for (qsizetype i = 0; i < c.lines.size(); ++i) {
            if (c.lines[i].endsWith('*')) EXPECT_TRUE(outcome.lines[i].startsWith(c.lines[i].chopped(1))) << outcome.lines[i].toStdString();
            else EXPECT_EQ(outcome.lines[i], c.lines[i]);
        }
        EXPECT_EQ(identity(program), before) << "the installed program changed";
    }
}

TEST_F(UpdateTestMode, AFoundUpdateIsDownloadedVerifiedAndInstalled) {
    install();
    server.serve("feed.json", feedOf({key.entry("9.9", "99", "pkg", newProgram)}));
    server.serve("pkg", newProgram);
    SettingsStore::app().setValue("updateFeedURL", server.url("feed.json").toString());
    SettingsStore::app().setValue("updatePublicKey", key.publicKeyText());
    const Outcome outcome = run();
    EXPECT_EQ(outcome.lines, QStringList({"checking " + server.url("feed.json").toString(), "found 9.9 (build 99)",
                                          "downloaded", "ready, installing now", "installing"}));
    EXPECT_EQ(outcome.status, 0);
    const QByteArray bytes = readAll(program);
    const Sha256::Digest installed = Sha256::of(bytes.constData(), size_t(bytes.size()));
    const Sha256::Digest published = Sha256::of(newProgram.constData(), size_t(newProgram.size()));
    EXPECT_EQ(installed, published);
    EXPECT_EQ(QDir(folder.file("Quillmoor")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"quillmoor"});
}

// The download goes to its file and its hash as it arrives: however much the server streams,
// the program's peak resident memory stays far below it.
TEST_F(UpdateTestMode, ALargeDownloadIsNeverHeldInMemory) {
    install();
    const qint64 streamed = qint64(512) << 20;
    QJsonObject entry = key.entry("9.9", "99", "pkg", newProgram);
    entry["length"] = double(qint64(4) << 30);  // the feed promises more than arrives
    server.serve("feed.json", feedOf({entry}));
    server.serve("pkg", LoopbackHttpServer::Response::stream(streamed));
    SettingsStore::app().setValue("updateFeedURL", server.url("feed.json").toString());
    SettingsStore::app().setValue("updatePublicKey", key.publicKeyText());
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer sets freed memory aside (256 MB unless told) to catch late uses: that
    // would be counted here as the program's own.
    qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":quarantine_size_mb=0");
#endif
    const Outcome outcome = run();
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.lines.value(2), "download failed: The download ended after 536870912 of 4294967296 bytes.");
    // The largest of this test's children, which is the program.
    rusage children{};
    ::getrusage(RUSAGE_CHILDREN, &children);
    EXPECT_LT(children.ru_maxrss, 200 * 1024) << "peak resident KiB of the program";
    std::printf("peak resident memory of the program: %ld KiB for %lld bytes streamed\n", children.ru_maxrss,
                static_cast<long long>(streamed));
}

// Stopped by a signal while it waits for the feed, the run says so and ends with 128 + the
// signal's number, never with 0, which would say an update was installed.
TEST_F(UpdateTestMode, ARunStoppedByASignalSaysSoAndFails) {
    install();
    const QString feed = server.url("feed.json").toString();
    SettingsStore::app().setValue("updateFeedURL", feed);
    SettingsStore::app().setValue("updatePublicKey", key.publicKeyText());
    server.serve("feed.json", LoopbackHttpServer::Response::drip(feedOf({key.entry("9.9", "99", "pkg", newProgram)}), 200));
    for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"}, std::pair{SIGINT, "SIGINT"}}) {
        SCOPED_TRACE(name);
        const qsizetype asked = server.requests().size();
        const Outcome outcome = run([&](QProcess& process) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() > asked; }, 20000));
            ::kill(pid_t(process.processId()), signal);
        });
        EXPECT_EQ(outcome.status, 128 + signal);
        EXPECT_EQ(outcome.lines, QStringList({"checking " + feed, QStringLiteral("stopped by ") + name}));
    }
}
