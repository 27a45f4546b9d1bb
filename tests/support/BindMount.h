#pragma once
#include <QDir>
#include <QFile>
#include <QString>
#include <sys/mount.h>
#include <cerrno>
#include <cstring>

// A folder shown at a second place by a bind mount, undone when it goes. Where mounting is
// not allowed (no root, a container without the privilege) `made()` is false and `problem`
// says why.
class BindMount {
public:
    BindMount(const QString& folder, const QString& at) {
        QDir().mkpath(at);
        if (::mount(QFile::encodeName(folder).constData(), QFile::encodeName(at).constData(), nullptr, MS_BIND, nullptr) == 0)
            at_ = at;
        else
            problem = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~BindMount() {
        if (!at_.isEmpty()) ::umount2(QFile::encodeName(at_).constData(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    bool made() const { return !at_.isEmpty(); }
    QString problem;

private:
    QString at_;
};
