// Two imports into one main and backup folder at the same time, as two computers sharing a drive
// run them: each copy is named only once it is the file its own import wrote and read back, so
// neither import removes or names the other's, and nothing is recorded that isn't so.
#include "import/CardScanner.h"
#include "import/FileHasher.h"
#include "import/ImportEngine.h"
#include "import/ImportPlanner.h"
#include "import/ImportRecord.h"
#include "ImportFixtures.h"
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {
constexpr auto patience = std::chrono::seconds(10);

// The real file system, with a step of the test's own after each read-back of a copy.
struct SteppedFiles : ImportFiles {
    std::function<void(const QString& path)> afterReadBack;
    FileHasher::Hash readBack(const QString& path, const AlignedBuffer& buffer) override {
        FileHasher::Hash h = ImportFiles::readBack(path, buffer);
        if (afterReadBack) afterReadBack(path);
        return h;
    }
};

// Something that happens once, for threads that wait on it.
struct Moment {
    std::promise<void> promise;
    std::shared_future<void> future = promise.get_future().share();
    std::once_flag once;
    void comes() {
        std::call_once(once, [this] { promise.set_value(); });
    }
    bool waited() const { return future.wait_for(patience) == std::future_status::ready; }
};

std::string sha(const QString& path) {
    try {
        return FileHasher::sha256AndSize(path, AlignedBuffer(1 << 20)).sha256.toStdString();
    } catch (const ImportFailure&) {
        return {};
    }
}

struct SideBySide : ::testing::Test {
    TestFolder dir;
    QStringList bases{dir.file("main"), dir.file("backup")};

    ImportSource card(const QString& name) {
        // The same names and sizes on every card, other bytes and dates.
        const quint32 seed = name == "a" ? 10 : 20;
        writeFile(dir, name + "/DCIM/100EOSR5/IMG_0001.CR3", 300000, seed + 1, 1795000000 + seed);
        writeFile(dir, name + "/DCIM/100EOSR5/IMG_0002.CR3", 200000, seed + 2, 1795000000 + seed);
        return {dir.file(name), "EOS_DIGITAL", true, "CARD-" + name};
    }
    ImportPlan plan(const ImportSource& source) { return ImportPlanner::plan(source, CardScanner::scan(source), "Job", bases); }

    // Every photo of the plan is whole in every folder, and what the run says it saved holds
    // the card's bytes.
    void expectEveryPhotoWhole(const ImportPlan& p, const ImportEngine::Result& r) {
        EXPECT_EQ(r.copied.size(), p.files.size());
        for (std::size_t k = 0; k < p.targets.size(); ++k) {
            std::set<std::string> there;
            for (const QString& name : entries(p.targets[k].folder)) there.insert(sha(p.targets[k].folder + "/" + name));
            for (int i = 0; i < int(p.files.size()); ++i) {
                const std::string card = sha(p.files[std::size_t(i)].path);
                EXPECT_TRUE(there.count(card)) << p.files[std::size_t(i)].path.toStdString() << " in " << k;
                EXPECT_EQ(r.hashes.value(i).toStdString(), card);
                EXPECT_EQ(sha(p.targets[k].folder + "/" + r.saved[k].value(i)), card);
            }
        }
    }
    // Every record line names a file that holds its SHA-256.
    void expectEveryRecordLineTrue() {
        for (const QString& base : bases) {
            const auto lines = ImportRecord::read(base + "/Job/" + importRecordName);
            EXPECT_EQ(lines.size(), 4u);
            for (const auto& line : lines) EXPECT_EQ(sha(base + "/Job/" + line.f), line.h.toStdString()) << line.f.toStdString();
        }
    }
};
}  // namespace

// A has read back its copies of IMG_0001 and not yet named them when B starts, clears what it
// takes for leftovers and writes its own copies of IMG_0001; only then does A name its copies.
TEST_F(SideBySide, AnImportNeverRemovesOrNamesAnotherRunningImportsCopy) {
    const ImportPlan planA = plan(card("a")), planB = plan(card("b"));
    ASSERT_EQ(planA.targets[0].names.value(0), planB.targets[0].names.value(0));
    Moment aReadBack, bWritten, aDone;
    auto filesA = std::make_shared<SteppedFiles>();
    filesA->afterReadBack = [&](const QString& path) {
        if (!path.contains(".IMG_0001.CR3.")) return;
        aReadBack.comes();
        EXPECT_TRUE(bWritten.waited());
    };
    ImportEngine a(planA, {}, filesA), b(planB);
    b.hooks.afterWrite = [&](int i, const QString&, int attempt) {
        if (i != 0 || attempt != 1) return;
        bWritten.comes();
        EXPECT_TRUE(aDone.waited());
    };
    ImportEngine::Result resultA, resultB;
    std::thread runA([&] {
        resultA = a.run([](const ImportEngine::Event&) {});
        aDone.comes();
    });
    EXPECT_TRUE(aReadBack.waited());
    std::thread runB([&] { resultB = b.run([](const ImportEngine::Event&) {}); });
    runA.join();
    runB.join();

    EXPECT_TRUE(resultA.failed.empty());
    EXPECT_TRUE(resultB.failed.empty());
    EXPECT_EQ(resultA.retried + resultB.retried, 0);
    expectEveryPhotoWhole(planA, resultA);
    expectEveryPhotoWhole(planB, resultB);
    expectEveryRecordLineTrue();
    EXPECT_EQ(resultA.saved[0].value(0), "IMG_0001.CR3");
    EXPECT_EQ(resultB.saved[0].value(0), "IMG_0001-2.CR3");  // taken by A meanwhile
    EXPECT_TRUE(partials(planA).isEmpty());
}

// Should another file be put at a copy's temporary name all the same, it is neither named nor
// removed: the attempt fails and the photo is copied again.
TEST_F(SideBySide, AFileThatTookACopysPlaceIsNeverNamed) {
    struct Case {
        const char* when;
        bool beforeReadBack;
    } cases[] = {{"before the read-back", true}, {"between the read-back and the naming", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        QDir(dir.file("main")).removeRecursively();
        QDir(dir.file("backup")).removeRecursively();
        const ImportPlan p = plan(card("a"));
        QString stranger;
        const auto replace = [&](const QString& temp) {
            if (!temp.contains("/backup/Job/.IMG_0002.CR3.") || !stranger.isEmpty()) return;
            stranger = temp;
            const QString other = dir.write("other", "another import's copy");
            ASSERT_TRUE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(temp).constData()) == 0);
        };
        auto files = std::make_shared<SteppedFiles>();
        ImportEngine engine(p, {}, files);
        if (c.beforeReadBack)
            engine.hooks.afterWrite = [&](int, const QString& temp, int) { replace(temp); };
        else
            files->afterReadBack = replace;
        const auto r = engine.run([](const ImportEngine::Event&) {});
        EXPECT_TRUE(r.failed.empty());
        EXPECT_EQ(r.retried, 1);
        ASSERT_FALSE(stranger.isEmpty());
        EXPECT_EQ(readAll(stranger), "another import's copy");
        expectEveryPhotoWhole(p, r);
        for (const QString& base : bases)
            for (const auto& line : ImportRecord::read(base + "/Job/" + importRecordName))
                EXPECT_EQ(sha(base + "/Job/" + line.f), line.h.toStdString()) << line.f.toStdString();
    }
}
