#include "library/Prefs.h"
#include "selftest/ImportChecks.h"
#include "selftest/SelfTest.h"
#include "selftest/SelfTestGroups.h"
#include <QDir>
#include <QUuid>
#include <cstdio>

namespace SelfTest {
namespace {
QString freshWorkFolder() {
    return QDir::tempPath() + QStringLiteral("/quillmoor-selftest-") +
           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void writeSummary() {
    if (failures == 0) {
        std::fputs("\nAll checks passed\n", stdout);
    } else {
        std::fprintf(stdout, "\n%lld check(s) failed\n", static_cast<long long>(failures));
    }
    std::fflush(stdout);
}
}  // namespace

bool run() {
    RunContext context;
    context.folder = freshWorkFolder();
    // A folder that cannot be made shows up as the failing checks that need it.
    QDir().mkpath(context.folder);

    // Tag colours come from the user's own settings, read once; they are never changed.
    const Prefs& prefs = Prefs::shared();
    context.labelMap = prefs.labelMap();
    const auto tag1 = prefs.colour(1);
    context.tag1Label = tag1 ? tag1->name : QStringLiteral("Blue");

    tagChecks(context);
    sortChecks(context);
    transferChecks(context);
    rawPreviewChecks();
    binChecks(context);
    renameChecks(context.file("rename"));
    ImportChecks::run(context.file("import"));

    writeSummary();
    QDir(context.folder).removeRecursively();
    return failures == 0;
}
}  // namespace SelfTest
