#include "platform/ClosedFolder.h"
#include "TestFolder.h"
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A user of the system other than this one and root; root may give it files without it existing.
constexpr uid_t anotherUser = 12345;

struct Case {
    const char* what;
    // Makes what the case needs below `base` and returns the path to ask for.
    std::function<std::string(const std::string& base)> make;
    // The folder reached, below `base`, or empty where it is passed over ...
    std::string resolved;
    // ... for the reason given after "<the path asked for>: ", with "BASE" for `base`.
    std::string problem;
};

void run(const Case& c) {
    SCOPED_TRACE(c.what);
    TestFolder folder;
    const std::string base = QFile::encodeName(folder.path()).toStdString();
    const std::string asked = c.make(base);
    const ClosedFolder closed(asked);
    if (!c.resolved.empty()) {
        EXPECT_GE(closed.fd(), 0) << closed.problem();
        EXPECT_EQ(closed.resolved(), base + c.resolved);
        EXPECT_EQ(closed.problem(), "");
        return;
    }
    EXPECT_EQ(closed.fd(), -1);
    std::string problem = c.problem;
    for (std::size_t at; (at = problem.find("BASE")) != std::string::npos;) problem.replace(at, 4, base);
    EXPECT_EQ(closed.problem(), asked + ": " + problem);
}

std::string folder(const std::string& path, mode_t mode, uid_t owner = geteuid()) {
    EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    EXPECT_EQ(chown(path.c_str(), owner, -1), 0) << path;
    EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
    return path;
}

std::string link(const std::string& to, const std::string& path, uid_t owner = geteuid()) {
    EXPECT_EQ(symlink(to.c_str(), path.c_str()), 0) << path;
    EXPECT_EQ(lchown(path.c_str(), owner, -1), 0) << path;
    return path;
}

}  // namespace

// A folder is used where only the user or root can change it and every folder and link on
// the way to it; links of the user's own are followed, "." and ".." taken as the kernel takes
// them.
TEST(ClosedFolder, TakesOnlyFoldersNoOtherUserCanChange) {
    const Case cases[] = {
        {"the user's own", [](const std::string& b) { return folder(b + "/own", 0700); }, "/own", ""},
        {"the user's own, readable by others", [](const std::string& b) { return folder(b + "/own", 0755); }, "/own", ""},
        {"the user's own, sticky", [](const std::string& b) { return folder(b + "/tmp", 01777); }, "/tmp", ""},
        {"open to other users", [](const std::string& b) { return folder(b + "/open", 0777); }, "",
         "open to other users"},
        {"open to the group", [](const std::string& b) { return folder(b + "/open", 0770); }, "", "open to other users"},
        {"below a folder open to other users",
         [](const std::string& b) { return folder(folder(b + "/open", 0777) + "/own", 0700); }, "",
         "BASE/open is open to other users"},
        {"through the user's own link, written with . and ..",
         [](const std::string& b) {
             folder(folder(b + "/a", 0700) + "/own", 0700);
             return link("../a/./own", folder(b + "/links", 0700) + "/to") + "/.";
         },
         "/a/own", ""},
        {"a link leading to an open folder",
         [](const std::string& b) { return link(folder(b + "/open", 0777), b + "/to"); }, "",
         "BASE/open is open to other users"},
        {"a file",
         [](const std::string& b) {
             const std::string file = b + "/file";
             EXPECT_TRUE(QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly));
             return file;
         },
         "", "Not a directory"},
        {"nothing", [](const std::string& b) { return b + "/none"; }, "", "No such file or directory"},
        {"a link loop", [](const std::string& b) { return link(b + "/loop", b + "/loop"); }, "",
         "Too many levels of symbolic links"},
        {"a relative path", [](const std::string&) { return std::string("tmp"); }, "", "not an absolute path"},
    };
    for (const Case& c : cases) run(c);
}

// What another user can rename, replace or point elsewhere is passed over, and said for what
// it is.
TEST(ClosedFolder, PassesOverWhatAnotherUserControls) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    const Case cases[] = {
        {"another user's sticky folder", [](const std::string& b) { return folder(b + "/tmp", 01777, anotherUser); }, "",
         "another user's folder (uid 12345)"},
        {"another user's private folder", [](const std::string& b) { return folder(b + "/home", 0700, anotherUser); },
         "", "another user's folder (uid 12345)"},
        {"the user's own in another user's folder",
         [](const std::string& b) { return folder(folder(b + "/home", 0755, anotherUser) + "/own", 0700); }, "",
         "BASE/home is another user's folder (uid 12345)"},
        {"reached through another user's link",
         [](const std::string& b) { return link(folder(b + "/own", 0700), b + "/to", anotherUser) + "/."; }, "",
         "BASE/to is another user's symbolic link (uid 12345)"},
    };
    for (const Case& c : cases) run(c);
}
