#pragma once
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <sys/mount.h>

// Runs a tool and returns its standard output, trimmed.
inline QString runTool(const QString& program, const QStringList& args, int* status = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (status) *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// An ext4 image on a loop device, mounted; unmounted and detached whatever happens.
// Needs root.
struct LoopVolume {
    QString image, device, mountPoint;
    bool make(const QString& img, const QString& label, const QString& content, const QString& at) {
        image = img, mountPoint = at;
        QDir().mkpath(at);
        int status = 0;
        runTool("truncate", {"-s", "64M", img}, &status);
        if (status != 0) return false;
        runTool("mkfs.ext4", {"-q", "-L", label, "-d", content, img}, &status);
        if (status != 0) return false;
        // "losetup -f" picks the first free device: another test may take the same one at
        // once, or the one just detached may not be free for mounting yet. Try afresh.
        for (int attempt = 0; attempt < 5; ++attempt) {
            device = runTool("losetup", {"-f", "--show", img}, &status);
            if (status == 0 && !device.isEmpty()) {
                runTool("mount", {device, at}, &status);
                if (status == 0) return true;
                runTool("losetup", {"-d", device});
            }
            device.clear();
            QThread::msleep(200);
        }
        return false;
    }
    ~LoopVolume() {
        if (!mountPoint.isEmpty()) ::umount2(mountPoint.toUtf8().constData(), MNT_DETACH);
        if (!device.isEmpty()) runTool("losetup", {"-d", device});
    }
};
