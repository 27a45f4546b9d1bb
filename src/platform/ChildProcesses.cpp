/*
 * Finds and ends children of this process by reading /proc afresh on each call, keeping no list of
 * its own. adoptOrphans() has to run before a launcher exits, or what it started goes to another
 * parent and the other two functions pass it over.
 */
#include "platform/ChildProcesses.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
// Parent and state of a process from /proc/<pid>/stat; the command name in brackets may
// hold spaces and brackets of its own, so the fields are read after the last ')'.
bool parentAndState(pid_t pid, pid_t* parent, char* state) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    // For "42 (a) b) S 7" the last bracket is the one before S; skipping it and the space leaves
    // "S" and "7" as the first two fields.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) return false;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 2 || fields[0].isEmpty()) return false;
    *state = fields[0][0];
    bool ok = false;
    *parent = pid_t(fields[1].toLong(&ok));
    return ok;
}

bool isLiveChild(pid_t pid) {
    pid_t parent = 0;
    char state = 0;
    // An ended child stays listed as a zombie (Z) until it is waited for, so its parent alone
    // doesn't show that it is running.
    return parentAndState(pid, &parent, &state) && parent == getpid() && state != 'Z' && state != 'X';
}
}  // namespace

namespace ChildProcesses {
bool adoptOrphans() { return prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0; }

std::vector<pid_t> withArgument(const QString& argument) {
    const QByteArray wanted = argument.toLocal8Bit();
    std::vector<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toLong(&numeric));
        if (!numeric || !isLiveChild(pid)) continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        // Arguments are separated by NUL bytes and compared whole: "a.jpg" doesn't match
        // "/tmp/a.jpg".
        if (cmdline.readAll().split('\0').contains(wanted)) found.push_back(pid);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Checked again here because the child may have ended since it was found.
bool terminate(pid_t child) { return isLiveChild(child) && ::kill(child, SIGTERM) == 0; }
}  // namespace ChildProcesses
