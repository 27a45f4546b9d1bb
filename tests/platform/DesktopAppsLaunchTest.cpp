// Opening files with a desktop entry: the names reach the application exactly, one argument
// each, and never pass through a shell.
#include "platform/DesktopApps.h"
#include "TestFolder.h"
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A stand-in application that writes each argument it gets on a line of its own.
QString standInApp(const TestFolder& dir, const QString& log, const QString& fieldCode = "%F") {
    // Appending with >> lets several runs of the script share one log, which the %f case needs.
    // Writing through printf '%s\n' keeps a name with a leading dash or a percent sign as it is.
    // The log path stands in single quotes, so it must not contain one itself.
    const QString script = dir.write("record-args.sh", ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                                                        log + "'; done\n").toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir.write("stand-in.desktop",
                     ("[Desktop Entry]\nType=Application\nName=Stand-in Editor\nExec=" + script + " " + fieldCode +
                      "\n").toUtf8());
}

// The text "a\nb\n" splits into "a", "b" and an empty string, which is dropped. Empty text splits
// into one empty string, dropped too, so a log without entries counts as zero lines while the
// caller polls.
QStringList lines(const QString& path) {
    QStringList out = QString::fromUtf8(readAll(path)).split(u'\n');
    if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}
}  // namespace

TEST(DesktopApps, FileNamesReachTheApplicationAsTheyAre) {
    TestFolder dir;
    const QString photos = dir.mkdir("photos");
    const QStringList names{"$(touch pwned).jpg", "-rf.jpg", "a b'c\";rm x`id`.jpg", "Å #1%.jpg"};
    QStringList paths;
    for (const QString& n : names) paths << dir.write("photos/" + n, "jpeg");

    // %F hands over all the files in one run, while %f takes a single file, so the application has
    // to run once per file for all four to arrive. Each code gets its own log, args-F.txt or
    // args-f.txt, so the second pass does not count lines from the first.
    for (const QString& code : {QStringLiteral("%F"), QStringLiteral("%f")}) {
        SCOPED_TRACE(code.toStdString());
        const QString log = dir.file("args-" + code.mid(1) + ".txt");
        const QString app = standInApp(dir, log, code);
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(photos);  // where a shell would have made "pwned"
        const auto error = DesktopApps::launch(app, paths);
        // The working directory belongs to the whole process, so it is put back before the ASSERT
        // below can leave the test early.
        QDir::setCurrent(cwd);
        EXPECT_FALSE(error) << error.value_or(QString()).toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return lines(log).size() >= paths.size(); }, 5000));
        // The wait above ends as soon as enough lines are there. This pause lets surplus ones
        // arrive, such as the pieces of a name split at its spaces, so that the comparison sees
        // them.
        QTest::qWait(100);
        QStringList got = lines(log);
        // Separate runs may write in any order, so both lists are sorted before they are compared.
        got.sort();
        QStringList want = paths;
        want.sort();
        EXPECT_EQ(got, want);
    }
    EXPECT_FALSE(QFile::exists(photos + "/pwned"));
    EXPECT_FALSE(QFile::exists(dir.file("pwned")));
}

TEST(DesktopApps, ALaunchThatCannotStartSaysWhy) {
    TestFolder dir;
    const QString photo = dir.write("a.jpg", "jpeg");
    // The entry itself is well formed; only its program does not exist.
    const QString missing = dir.write("missing.desktop",
                                      "[Desktop Entry]\nType=Application\nName=Gone\nExec=/nonexistent/editor %F\n");
    const auto error = DesktopApps::launch(missing, {photo});
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isEmpty());

    const QString notAnApp = dir.write("notes.desktop", "this is not a desktop entry\n");
    EXPECT_TRUE(DesktopApps::launch(notAnApp, {photo}));
}
