#pragma once
#include "platform/Volumes.h"
#include <QDir>
#include <QStringList>
#include <deque>
#include <memory>
#include <mutex>

// Replaces the system's mount table for one test. Volumes are folders of a test folder;
// "/" stays the root file system so that every path has a volume. The table may be read
// and ejected from other threads (the import window ejects off the main thread).
class FakeVolumes {
public:
    FakeVolumes() {
        VolumeInfo root;
        root.root = QStringLiteral("/");
        root.name = QStringLiteral("this computer");
        root.rootFileSystem = true;
        root.hidden = true;
        root.removable = false;
        root.ejectable = false;
        root.internal = true;
        root.mountId = 1;
        state_->volumes.push_back(root);
        install();
    }
    ~FakeVolumes() { Volumes::installTable(std::nullopt); }

    // A removable card-like drive unless the flags are changed afterwards (before another
    // thread may read the table). Every volume added is a new mounting, with a mount ID of
    // its own.
    VolumeInfo& add(const QString& root, const QString& name, std::optional<QString> uuid = {}) {
        VolumeInfo v;
        v.root = QDir(root).canonicalPath();
        v.name = name;
        v.uuid = uuid;
        v.removable = true;
        v.ejectable = true;
        v.internal = false;
        std::lock_guard<std::mutex> guard(state_->lock);
        v.mountId = ++state_->lastMountId;
        state_->volumes.push_back(v);
        return state_->volumes.back();
    }
    void remove(const QString& root) { state_->remove(QDir(root).canonicalPath()); }
    std::vector<QString> ejected() const {
        std::lock_guard<std::mutex> guard(state_->lock);
        return state_->ejected;
    }
    void setFstab(const QStringList& points) {
        std::lock_guard<std::mutex> guard(state_->lock);
        state_->fstab = points;
    }
    // What eject answers: empty text ejects; any other text is the reason it failed.
    void setEjectError(const QString& error) {
        std::lock_guard<std::mutex> guard(state_->lock);
        state_->ejectError = error;
    }

private:
    struct State {
        mutable std::mutex lock;
        std::deque<VolumeInfo> volumes;
        std::vector<QString> ejected;
        QStringList fstab;
        QString ejectError;
        int lastMountId = 100;
        void remove(const QString& root) {
            std::lock_guard<std::mutex> guard(lock);
            std::erase_if(volumes, [&](const VolumeInfo& v) { return v.root == root; });
        }
    };
    void install() {
        Volumes::Table t;
        auto state = state_;
        t.list = [state] {
            std::lock_guard<std::mutex> guard(state->lock);
            return std::vector<VolumeInfo>(state->volumes.begin(), state->volumes.end());
        };
        t.eject = [state](const QString& root) {
            QString error;
            {
                std::lock_guard<std::mutex> guard(state->lock);
                state->ejected.push_back(root);
                error = state->ejectError;
            }
            if (error.isEmpty()) state->remove(root);
            return error;
        };
        t.fstab = [state] {
            std::lock_guard<std::mutex> guard(state->lock);
            return state->fstab;
        };
        Volumes::installTable(t);
    }
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
