/*
 * Copies one RAW photo with its partner files, repeats the copy to the same place, then moves the
 * photo to a second folder, checking the outcome each time. The three transfers share one source
 * folder and depend on their order: the repeat needs the first copies at the destination, and the
 * move comes last because it takes the photo out of the source.
 */
#include "fileops/FileOps.h"
#include "library/XmpStore.h"
#include "selftest/SelfTest.h"
#include "selftest/SelfTestFiles.h"
#include "selftest/SelfTestGroups.h"
#include <QDir>

namespace SelfTest {
void transferChecks(const RunContext& run) {
    const QString src = run.file("src"), dst = run.file("dst"), dst2 = run.file("dst2");
    QDir().mkpath(src);
    QDir().mkpath(dst);
    QByteArray raw(200000, '\0');
    // The pattern repeats after 251 bytes, which is no power of two, so a lost or swapped block
    // would change the hash: byte 65536 holds 65536 % 251 = 25, not 0 as at the start.
    for (int i = 0; i < raw.size(); ++i) raw[i] = char(i % 251);
    const QString photo = src + QStringLiteral("/KT1_0500.CR3");
    writeFile(photo, raw);
    writeFile(src + QStringLiteral("/KT1_0500.JPG"), QByteArray("\x09\x09\x09", 3));
    XmpStore::write(2, QStringLiteral("Red"), photo);

    // Every transfer takes the RAW alone; its JPEG partner and tag file come along.
    const auto transfer = [&](const QString& destination, bool move) {
        return FileOps::transfer({photo}, destination, move, /*verify=*/true,
                                 [](int, int, const QString&) {}, [] { return false; });
    };

    const TransferResult copied = transfer(dst, false);
    check(copied.done == 3 && copied.failed.empty(),
          QStringLiteral("copies the photo with its JPEG partner and .xmp (%1 files)")
              .arg(copied.done));

    // Two files that cannot be read are not "the same bytes".
    const auto original = FileOps::sha256(photo);
    const auto copy = FileOps::sha256(dst + QStringLiteral("/KT1_0500.CR3"));
    check(original && copy && *original == *copy, "copy matches the original byte for byte");

    const TransferResult again = transfer(dst, false);
    // The RAW, the JPEG and the tag file must each be reported as skipped, so a file passed over
    // silently fails here too.
    check(again.done == 0 && again.skipped.size() == 3,
          "never overwrites files already at the destination");

    QDir().mkpath(dst2);
    const TransferResult moved = transfer(dst2, true);
    check(moved.moved.contains(photo) && !exists(photo) &&
              exists(dst2 + QStringLiteral("/KT1_0500.CR3")),
          "moves the photo");
}
}  // namespace SelfTest
