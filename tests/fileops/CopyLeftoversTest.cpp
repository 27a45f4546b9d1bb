#include "fileops/FileOps.h"
#include "platform/Leftovers.h"
#include "OtherProcesses.h"
#include "TestFolder.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString copyName(const QByteArray& machine, qint64 pid, const char* random = "0123456789ab") {
    return QStringLiteral(".quillmoor-copy-%1-%2-%3").arg(QString::fromLatin1(machine)).arg(pid).arg(QLatin1String(random));
}
}  // namespace

// A copy or move into a folder first clears the hidden files that copies cut off outright
// (SIGKILL, a power cut) left there, and only those: a temporary whose writer still runs,
// in this process (another window copying into the same folder) or another, or whose
// writer this machine cannot know, stays, as does anything else of a similar name.
TEST(CopyLeftovers, OnlyThoseOfEndedCopiesAreClearedByTheNextCopyOrMove) {
    const QByteArray machine = Leftovers::ownerTag().split('-').first();
    const pid_t ended = endedProcess();
    const RunningProcess other;
    ASSERT_GT(other.pid, 0);
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        TestFolder dir;
        const QString photo = dir.write("src/IMG_0001.JPG", "photo");
        const QString dst = dir.mkdir("dst");
        const QString left = copyName(machine, ended);
        dir.write("dst/" + left, QByteArray(1000, 'p'));
        struct Kept {
            const char* why;
            QString name;
        };
        const std::vector<Kept> kept = {
            {"this process: a copy another window is writing", copyName(machine, ::getpid())},
            {"a copy another process is writing", copyName(machine, other.pid)},
            {"written on another machine", copyName("00000000", ended)},
            {"not ending in twelve hex digits", copyName(machine, ended, "0123456789xy")},
            {"a name written before copies carried their writer", ".quillmoor-copy-0123456789ab"},
            {"an import's temporary copy", ".IMG_0002.JPG.quillmoor-partial"},
        };
        for (const Kept& k : kept) dir.write("dst/" + k.name);
        // Of a leftover's name but not this program's: a folder, a link, another user's file.
        const QString folder = copyName(machine, ended, "aaaaaaaaaaaa");
        const QString link = copyName(machine, ended, "bbbbbbbbbbbb");
        const QString foreign = copyName(machine, ended, "cccccccccccc");
        dir.mkdir("dst/" + folder);
        const QString target = dir.write("linked.jpg", "linked photo");
        ASSERT_TRUE(QFile::link(target, dst + u'/' + link));
        const QString foreignPath = dir.write("dst/" + foreign);
        const bool root = ::geteuid() == 0;
        if (root) {
            ASSERT_EQ(::chown(QFile::encodeName(foreignPath).constData(), 12345, 12345), 0);
        }

        const auto r = FileOps::transfer({photo}, dst, move, false, {}, [] { return false; });
        EXPECT_EQ(r.done, 1);
        EXPECT_FALSE(QFile::exists(dst + u'/' + left));
        for (const Kept& k : kept) EXPECT_TRUE(QFile::exists(dst + u'/' + k.name)) << k.why;
        EXPECT_TRUE(QFileInfo(dst + u'/' + folder).isDir());
        EXPECT_TRUE(QFileInfo(dst + u'/' + link).isSymLink());
        EXPECT_EQ(readAll(target), "linked photo");
        EXPECT_EQ(QFile::exists(foreignPath), root);
        EXPECT_EQ(readAll(dst + "/IMG_0001.JPG"), "photo");
    }
}
