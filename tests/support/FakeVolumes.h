#pragma once
#include "platform/Volumes.h"
#include <QDir>
#include <deque>
#include <memory>

// Replaces the system's mount table for one test. Volumes are folders of a test folder;
// "/" stays the root file system so that every path has a volume.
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
        volumes_->push_back(root);
        install();
    }
    ~FakeVolumes() { Volumes::installTable(std::nullopt); }

    // A removable card-like drive unless the flags are changed afterwards. Every volume
    // added is a new mounting, with a mount ID of its own.
    VolumeInfo& add(const QString& root, const QString& name, std::optional<QString> uuid = {}) {
        VolumeInfo v;
        v.root = QDir(root).canonicalPath();
        v.mountId = ++lastMountId_;
        v.name = name;
        v.uuid = uuid;
        v.removable = true;
        v.ejectable = true;
        v.internal = false;
        volumes_->push_back(v);
        return volumes_->back();
    }
    void remove(const QString& root) {
        const QString r = QDir(root).canonicalPath();
        std::erase_if(*volumes_, [&](const VolumeInfo& v) { return v.root == r; });
    }
    std::vector<QString> ejected;

private:
    void install() {
        Volumes::Table t;
        auto list = volumes_;
        t.list = [list] { return std::vector<VolumeInfo>(list->begin(), list->end()); };
        t.eject = [this](const QString& root) {
            ejected.push_back(root);
            remove(root);
            return QString();
        };
        Volumes::installTable(t);
    }
    int lastMountId_ = 100;
    std::shared_ptr<std::deque<VolumeInfo>> volumes_ = std::make_shared<std::deque<VolumeInfo>>();
};
