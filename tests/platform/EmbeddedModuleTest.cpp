#include "platform/CodecModule.h"
#include "platform/EmbeddedModule.h"
#include "platform/Exiv2Module.h"
#include "platform/ModuleProblems.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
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

}  // namespace

// Where the kernel refuses executable memory files, a private file in the runtime folder
// serves, or the temporary folder where the runtime folder is open to others; nothing is left
// behind. Where no folder serves either, one line on standard error and one problem in words.
TEST(EmbeddedModule, WithoutAnExecutableMemoryFileAPrivateFileServes) {
    QTemporaryDir runtime, temporary, open;
    ASSERT_TRUE(QFile::setPermissions(open.path(), QFileDevice::Permissions(0x7777)));  // rwx for all, not sticky
    struct Case { const char* name; QString runtime, temporary; bool loads; };
    const Case cases[] = {
        {"runtime folder", runtime.path(), "/nonexistent", true},
        {"runtime folder open to others", open.path(), temporary.path(), true},
        {"no folder closed to others", open.path(), "/nonexistent", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedVariable runtimeDir("XDG_RUNTIME_DIR", c.runtime.toUtf8());
        const ScopedVariable tmpDir("TMPDIR", c.temporary.toUtf8());
        EmbeddedModule module("Exiv2 module", "nothing can be read", "quillmoor-test-exiv2", quillmoor_exiv2_module,
                              quillmoor_exiv2_module_end);
        module.refuseMemoryFile();
        ModuleProblems::instance().take();
        testing::internal::CaptureStderr();
        EXPECT_EQ(module.entry("quillmoor_image_metadata_v1") != nullptr, c.loads);
        const std::string said = testing::internal::GetCapturedStderr();
        const QStringList problems = ModuleProblems::instance().take();
        for (const QTemporaryDir* dir : {&runtime, &temporary, &open})
            EXPECT_TRUE(QDir(dir->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) << dir->path().toStdString();
        if (c.loads) {
            EXPECT_EQ(said, "");
            EXPECT_TRUE(problems.isEmpty());
            continue;
        }
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        ASSERT_EQ(problems.size(), 1);
        EXPECT_EQ(problems[0], "Nothing can be read: the system would not load the Exiv2 module.");
        EXPECT_NE(said.find("memfd_create: Permission denied; from a private file, " + open.path().toStdString() +
                            ": open to other users; from a private file, /nonexistent: No such file or directory"),
                  std::string::npos)
            << said;
    }
}
