#include "library/Subfolders.h"
#include "library/Sorter.h"
#include "platform/Queues.h"
#include "platform/SafeFiles.h"
#include <QPointer>
#include <QThreadPool>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace Subfolders {
namespace {
bool isFolder(int dirfd, const dirent* entry) {
    if (entry->d_type == DT_DIR) return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return false;
    struct stat st;
    return ::fstatat(dirfd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

struct Waiter {
    QPointer<QObject> receiver;
    std::function<void(const QStringList&)> done;
};

// The listings under way, by folder, with whoever waits for each. `ended` is set when the
// application ends: from then on nothing is posted.
struct Listings {
    std::mutex lock;
    std::map<QString, std::vector<Waiter>> waiting;
    bool ended = false;
};

Listings& listings() {
    static Listings* shared = [] {
        auto* l = new Listings;
        beforeApplicationEnds([l] {
            std::lock_guard guard(l->lock);
            l->ended = true;
        });
        return l;
    }();
    return *shared;
}

// A few threads of their own, so that folders that never answer cannot hold up the
// program's other work. Never destroyed: ending the program must not wait for such a folder.
QThreadPool& pool() {
    static QThreadPool* shared = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(4);
        beforeApplicationEnds([p] { p->clear(); });
        return p;
    }();
    return *shared;
}
}  // namespace

QStringList list(const QString& folder) {
    const int dirfd = SafeFiles::openUntouched(AT_FDCWD, folder.toUtf8().constData(), O_RDONLY | O_DIRECTORY);
    if (dirfd < 0) return {};
    DIR* dir = ::fdopendir(dirfd);
    if (!dir) {
        ::close(dirfd);
        return {};
    }
    QString prefix = folder;
    if (!prefix.endsWith(u'/')) prefix += u'/';
    QStringList names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' || !isFolder(dirfd, entry)) continue;
        const QByteArray raw(entry->d_name);
        const QString name = QString::fromUtf8(raw);
        if (name.toUtf8() != raw) continue;  // would name another folder, or none
        names << name;
    }
    ::closedir(dir);
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return naturalCompare(a, b) < 0; });
    for (QString& name : names) name.prepend(prefix);
    return names;
}

void listInBackground(const QString& folder, QObject* receiver, std::function<void(const QStringList&)> done) {
    Listings& all = listings();
    {
        std::lock_guard guard(all.lock);
        auto& waiters = all.waiting[folder];
        waiters.push_back({QPointer<QObject>(receiver), std::move(done)});
        if (waiters.size() > 1) return;  // joins the listing under way
    }
    pool().start([folder, &all] {
        const QStringList found = list(folder);
        std::lock_guard guard(all.lock);
        auto it = all.waiting.find(folder);
        if (it == all.waiting.end()) return;
        std::vector<Waiter> waiters = std::move(it->second);
        all.waiting.erase(it);
        if (all.ended) return;
        for (Waiter& w : waiters) postTo(w.receiver, [done = std::move(w.done), found] { done(found); });
    });
}
}  // namespace Subfolders
