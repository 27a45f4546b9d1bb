#pragma once
#include <string>

// A folder no other user can change, held open: one the user or root owns that is closed to
// others or sticky (as /tmp is, where only an entry's owner, or the folder's, may rename or
// remove it), reached from the root only through such folders and through symbolic links
// the user or root owns. Nothing another user does can then put something else in place of
// what the user makes in it, nor send a later lookup of its path somewhere else.
//
// The path is walked one component at a time, each folder held open and each link read and
// followed here, so the folder and link checked is the one used. Folders and links of root
// count as safe: root can change anything anyway.
class ClosedFolder {
public:
    explicit ClosedFolder(const std::string& path);
    ~ClosedFolder();
    ClosedFolder(const ClosedFolder&) = delete;
    ClosedFolder& operator=(const ClosedFolder&) = delete;

    // The folder (opened with O_PATH, for the *at calls), or -1 where it isn't one as above.
    int fd() const { return fd_; }
    // The path with every link followed: it names the same folder for as long as it is held.
    const std::string& resolved() const { return resolved_; }
    // Why the path was passed over, led by the path: "/tmp/x: No such file or directory",
    // "/tmp/x: another user's folder (uid 1001)", "/tmp/x: /tmp/link is another user's
    // symbolic link (uid 1001)", "/tmp/x: open to other users".
    const std::string& problem() const { return problem_; }

private:
    void walk(const std::string& path);
    void fail(const std::string& where, const std::string& what);
    void drop(int fd, const std::string& where, const std::string& what);

    std::string given_;
    int fd_ = -1;
    std::string resolved_;
    std::string problem_;
};
