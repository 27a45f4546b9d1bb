#include "platform/CodecModule.h"
#include "platform/EmbeddedModule.h"
#include "platform/Exiv2Module.h"
#include "platform/ModuleProblems.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

// Both modules the program carries load in one process, each answering for its own entry
// points only: a second module must not be taken for the first.
TEST(EmbeddedModule, TheProgramsModulesLoadSideBySide) {
    EXPECT_FALSE(Exiv2Module::isLoaded());
    EXPECT_FALSE(CodecModule::isLoaded());
    EXPECT_NE(CodecModule::entry("quillmoor_video_probe_v1"), nullptr);
    EXPECT_NE(Exiv2Module::entry("quillmoor_image_metadata_v1"), nullptr);
    EXPECT_TRUE(Exiv2Module::isLoaded());
    EXPECT_TRUE(CodecModule::isLoaded());
    EXPECT_EQ(Exiv2Module::entry("quillmoor_video_probe_v1"), nullptr);
    EXPECT_EQ(CodecModule::entry("quillmoor_image_metadata_v1"), nullptr);
}

// Bytes that are no module: one line on standard error, then no entry point, and no second try.
TEST(EmbeddedModule, ABrokenModuleIsReportedOnceAndOffersNothing) {
    static const unsigned char bytes[] = "not a shared object";
    EmbeddedModule broken("test module", "nothing works", "quillmoor-test", bytes, bytes + sizeof bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(broken.entry("anything"), nullptr);
    EXPECT_EQ(broken.entry("anything"), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(broken.isLoaded());
    EXPECT_EQ(said.rfind("quillmoor: the test module could not be loaded (dlopen: ", 0), 0u) << said;
    EXPECT_TRUE(said.ends_with("): nothing works\n")) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

extern "C" const unsigned char quillmoor_exiv2_module[];
extern "C" const unsigned char quillmoor_exiv2_module_end[];

namespace {

// An environment variable set for one scope, then put back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedVariable() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

// The file the code at `address` was mapped from, as /proc/self/maps names it.
std::string mappedFrom(const void* address) {
    std::ifstream maps("/proc/self/maps");
    const auto at = reinterpret_cast<unsigned long>(address);
    for (std::string line; std::getline(maps, line);) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) != 2 || at < from || at >= to) continue;
        const std::size_t path = line.find('/');
        return path == std::string::npos ? std::string() : line.substr(path);
    }
    return {};
}

// The name the dynamic loader knows the module holding `address` by.
std::string loadedAs(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) && info.dli_fname ? info.dli_fname : "";
}

struct ModuleOutcome {
    void* entry;
    std::string said;
    QStringList problems;
};

// Loads the Exiv2 module without a memory file, with these runtime and temporary folders.
ModuleOutcome loadFromPrivateFile(const QString& runtime, const QString& temporary) {
    const ScopedVariable runtimeDir("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const ScopedVariable tmpDir("TMPDIR", QFile::encodeName(temporary));
    EmbeddedModule module("Exiv2 module", "nothing can be read", "quillmoor-test-exiv2", quillmoor_exiv2_module,
                          quillmoor_exiv2_module_end);
    module.refuseMemoryFile();
    ModuleProblems::instance().take();
    testing::internal::CaptureStderr();
    void* const entry = module.entry("quillmoor_image_metadata_v1");  // loaded for good
    return {entry, testing::internal::GetCapturedStderr(), ModuleProblems::instance().take()};
}

bool isEmptyFolder(const QString& path) {
    return QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

}  // namespace

// Where the kernel refuses executable memory files, a private file in the runtime folder
// serves, or the temporary folder where the runtime folder is open to others; the loader maps
// the very file written, through its descriptor, and nothing is left behind. Where no folder
// serves either, one line on standard error and one problem in words.
TEST(EmbeddedModule, WithoutAnExecutableMemoryFileAPrivateFileServes) {
    QTemporaryDir runtime, temporary, open;
    ASSERT_TRUE(QFile::setPermissions(open.path(), QFileDevice::Permissions(0x7777)));  // rwx for all, not sticky
    struct Case { const char* name; QString runtime, temporary, servedBy; };
    const Case cases[] = {
        {"runtime folder", runtime.path(), "/nonexistent", runtime.path()},
        {"runtime folder open to others", open.path(), temporary.path(), temporary.path()},
        {"no folder closed to others", open.path(), "/nonexistent", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModuleOutcome outcome = loadFromPrivateFile(c.runtime, c.temporary);
        EXPECT_EQ(outcome.entry != nullptr, !c.servedBy.isEmpty());
        for (const QTemporaryDir* dir : {&runtime, &temporary, &open})
            EXPECT_TRUE(isEmptyFolder(dir->path())) << dir->path().toStdString();
        if (outcome.entry) {
            EXPECT_EQ(outcome.said, "");
            EXPECT_TRUE(outcome.problems.isEmpty());
            EXPECT_EQ(loadedAs(outcome.entry).rfind("/proc/self/fd/", 0), 0u) << loadedAs(outcome.entry);
            const QString mapped = QString::fromStdString(mappedFrom(outcome.entry));
            EXPECT_TRUE(mapped.startsWith(c.servedBy + "/quillmoor-")) << mapped.toStdString();
            EXPECT_TRUE(mapped.endsWith("/quillmoor-test-exiv2.so (deleted)")) << mapped.toStdString();
            continue;
        }
        EXPECT_EQ(std::count(outcome.said.begin(), outcome.said.end(), '\n'), 1) << outcome.said;
        ASSERT_EQ(outcome.problems.size(), 1);
        EXPECT_EQ(outcome.problems[0], "Nothing can be read: the system would not load the Exiv2 module.");
        EXPECT_NE(outcome.said.find("memfd_create: Permission denied; from a private file, " + open.path().toStdString() +
                                    ": open to other users; from a private file, /nonexistent: No such file or directory"),
                  std::string::npos)
            << outcome.said;
    }
}

// A folder another user can change is passed over, and said for what it is: her sticky
// folder, where she may swap the fresh folder for one of hers; a folder reached through her
// link, which she may point elsewhere; her private folder.
TEST(EmbeddedModule, FoldersAnotherUserControlsArePassedOver) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    constexpr uid_t anotherUser = 12345;
    QTemporaryDir base, own;
    const QString sticky = base.filePath("sticky"), link = base.filePath("link"), home = base.filePath("home");
    ASSERT_TRUE(QDir().mkdir(sticky) && QDir().mkdir(home));
    ASSERT_TRUE(QFile::link(own.path(), link));
    ASSERT_EQ(chown(QFile::encodeName(sticky).constData(), anotherUser, -1), 0);
    ASSERT_EQ(chmod(QFile::encodeName(sticky).constData(), 01777), 0);
    ASSERT_EQ(chown(QFile::encodeName(home).constData(), anotherUser, -1), 0);
    ASSERT_EQ(lchown(QFile::encodeName(link).constData(), anotherUser, -1), 0);
    struct Case { const char* name; QString runtime, temporary; std::string why; };
    const Case cases[] = {
        {"her sticky runtime folder, then the user's own", sticky, own.path(), ""},
        {"through her link, then her private folder", link, home,
         "; from a private file, " + link.toStdString() + ": another user's symbolic link (uid 12345)" +
             "; from a private file, " + home.toStdString() + ": another user's folder (uid 12345)):"},
        {"her sticky folder", own.path() + "/none", sticky,
         "; from a private file, " + sticky.toStdString() + ": another user's folder (uid 12345)):"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModuleOutcome outcome = loadFromPrivateFile(c.runtime, c.temporary);
        EXPECT_EQ(outcome.entry != nullptr, c.why.empty());
        if (outcome.entry) {
            EXPECT_TRUE(mappedFrom(outcome.entry).starts_with(own.path().toStdString() + "/quillmoor-"));
        }
        EXPECT_NE(outcome.said.find(c.why), std::string::npos) << outcome.said;
        for (const QString& dir : {sticky, home, own.path()}) EXPECT_TRUE(isEmptyFolder(dir)) << dir.toStdString();
    }
}
