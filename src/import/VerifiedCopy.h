#pragma once
#include "import/CardReadAhead.h"
#include "import/FileHasher.h"
#include "import/ImportEngine.h"
#include "import/ImportFiles.h"
#include "import/ImportModel.h"
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// One attempt at one file of an import plan: reads the card once, writes every
// destination's hidden temporary copy (temporaryName), reads every copy back from its drive
// and compares it with the card (size and SHA-256), and only then gives each its final
// name, never replacing anything, and appends its line to that folder's import record.
// Named copies stay when a later step fails; temporary ones are removed. Failures are
// thrown as ImportFailure. Used by one engine run, on its thread; every file operation
// goes through `files`.
class VerifiedCopy {
public:
    using Emit = std::function<void(const ImportEngine::Event&)>;
    // How much of the card is read, written and read back at a time.
    static constexpr std::size_t chunkSize = 4 << 20;

    // A first attempt takes the card's bytes from `readAhead` where it has them.
    VerifiedCopy(const ImportPlan& plan, const ImportEngine::Hooks& hooks, ImportFiles& files,
                 CardReadAhead* readAhead = nullptr);
    ~VerifiedCopy();

    // Copies file `i` to every target that plans it and is not in `placed` (target ->
    // name given by an earlier attempt, which gains the copies named now), and returns the
    // SHA-256 of the bytes read from the card. Progress goes to `emit`, in bytes as `base`
    // plus the bytes read so far, of `total`.
    QString copy(int i, int attempt, std::map<int, QString>& placed, const Emit& emit, std::int64_t base,
                 std::int64_t total);

private:
    // Renames the temporary copy to `planned`, or to the first free "name-2.ext", "name-3.ext"…
    QString place(const QString& temp, const QString& folder, const QString& planned, const QString& original);

    const ImportPlan& plan_;
    const ImportEngine::Hooks& hooks_;
    ImportFiles& files_;
    CardReadAhead* readAhead_;
    // The card's chunks, also the read-back of the first copy; the read-back of the second
    // and later copies alongside it.
    AlignedBuffer buffer_;
    std::vector<std::unique_ptr<AlignedBuffer>> readBackBuffers_;
};
