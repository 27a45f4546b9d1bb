/*
 * Plays through an import on a made-up card inside a work folder: first import, card back in, late
 * backup, name clashes, damaged copies, a stop, an unreadable photo, a pulled card and the remains
 * of a crash. A case usually plans from a fresh scan, runs an engine, with hooks where something
 * has to go wrong, and then compares the disk with plan and result. The order matters, because the
 * main card and its first two destinations carry over from case to case. Cases that harm a card
 * work on a copy, so the main one can be compared with its snapshot at the end.
 */
#include "selftest/ImportChecks.h"
#include "import/CardScanner.h"
#include "import/ImportPlanner.h"
#include "import/ImportReceipt.h"
#include "import/ImportRecord.h"
#include "import/PartialNames.h"
#include "platform/Leftovers.h"
#include "platform/SafeFiles.h"
#include "selftest/SelfTest.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ImportChecks {
namespace {
using SelfTest::check;

const QString folderName = QStringLiteral("2026-11-21 Greta & Olav");

// Sets only the modification time; UTIME_OMIT leaves the access time alone. Rounding down keeps
// the nanoseconds from going negative: -0.25 becomes -1 s and 750000000 ns.
void setModified(const QString& path, double seconds) {
    const double whole = std::floor(seconds);
    const timespec t[2] = {{0, UTIME_OMIT}, {time_t(whole), long(std::llround((seconds - whole) * 1e9))}};
    ::utimensat(AT_FDCWD, path.toUtf8().constData(), t, 0);
}

// Copies one regular file of the open folder `fd`, keeping its modification time. The
// card is read as an import reads it, without touching an access time: the card must come
// out of the whole run exactly as it was.
void copyFile(int fd, const char* name, const struct stat& st, const QString& target) {
    const int from = SafeFiles::openUntouched(fd, name, O_RDONLY);
    QFile in;
    // Once open succeeds, the QFile owns the descriptor and closes it. Until then it must be
    // closed by hand.
    if (from < 0 || !in.open(from, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (from >= 0) ::close(from);
        return;
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    out.write(in.readAll());
    // Closed before the date is set, since writing out what is still buffered would set the
    // modification time to now.
    out.close();
    setModified(target, double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9);
}

// Copies by path and does nothing if the source can't be found.
void copyFile(const QString& from, const QString& to) {
    struct stat st;
    if (::stat(from.toUtf8().constData(), &st) == 0) copyFile(AT_FDCWD, from.toUtf8().constData(), st, to);
}

// Copies the open folder `fd` (and closes it) with everything in it, as above.
void copyFolder(int fd, const QString& to) {
    QDir().mkpath(to);
    eachEntry(fd, [&](const QByteArray& raw, const struct stat& st) {
        const QString target = to + u'/' + QString::fromUtf8(raw);
        if (S_ISDIR(st.st_mode)) {
            // Ownership of sub passes to the inner copyFolder, which closes it through eachEntry.
            // Links are neither followed nor copied.
            const int sub = SafeFiles::openUntouched(fd, raw.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (sub >= 0) copyFolder(sub, target);
        } else if (S_ISREG(st.st_mode)) {
            copyFile(fd, raw.constData(), st, target);
        }
    });
}

void copyFolder(const QString& from, const QString& to) {
    const int fd = SafeFiles::openUntouched(AT_FDCWD, from.toUtf8().constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) copyFolder(fd, to);
}

// Holds what the cases share: the work folder, the card and the clock that dates the made-up
// files.
struct Run {
    QString work;
    double clock = 1795000000.0;
    ImportSource card;

    QString at(const QString& relative) const { return work + u'/' + relative; }

    // Moves the clock on by 7 seconds per file, so no two files made here share a date: the first
    // gets 1795000007, the second 1795000014. The date is set after closing, or the write would
    // replace it.
    void make(const QString& folder, const QString& name, std::int64_t size, quint32 seed) {
        const QString path = folder + u'/' + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes(size, seed));
        f.close();
        clock += 7.0;
        setModified(path, clock);
    }

    // Scans the card again on each call, so photos added or removed since the last plan are seen.
    ImportPlan planAfresh(const ImportSource& source, const QStringList& bases, const QString& name) const {
        return ImportPlanner::plan(source, CardScanner::scan(source), name, bases);
    }

    // Each import gets an engine of its own, so no stop request or other engine state passes from
    // one case to the next.
    static ImportEngine::Result import(const ImportPlan& plan, ImportEngine::Hooks hooks = {},
                                       const std::function<void(const ImportEngine::Event&)>& emit = {}) {
        ImportEngine engine(plan, std::move(hooks));
        return engine.run(emit ? emit : [](const ImportEngine::Event&) {});
    }
};

// A text with a slash is compared with the path on the card, any other with the bare name, where
// the first match wins. KT1_0001.CR3 exists in two folders and therefore needs its path. Without a
// match the result is -1, which is no valid index.
int indexOf(const ImportPlan& plan, const QString& text) {
    const bool byPath = text.contains(u'/');
    for (int i = 0; i < int(plan.files.size()); ++i)
        if ((byPath ? plan.files[std::size_t(i)].relative : plan.files[std::size_t(i)].name()) == text) return i;
    return -1;
}

bool has(const std::vector<int>& list, int i) { return std::find(list.begin(), list.end(), i) != list.end(); }

// Two hashes compare equal only when both exist: two missing hashes prove nothing.
bool sameHash(const std::optional<QString>& a, const std::optional<QString>& b) { return a && b && *a == *b; }

// Reads only the first receipt; a missing or unreadable one gives an empty text, in which the
// searched phrases aren't found.
QString readText(const QStringList& receipts) {
    if (receipts.isEmpty()) return QString();
    QFile f(receipts.first());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}  // namespace

// The folder must be writable and should start out empty: the counts below assume that nothing has
// been imported into it before. A failed check doesn't end the run, so later cases guard against
// missing targets and short lists.
void run(const QString& folder) {
    Run r;
    r.work = folder;
    const QString card = r.at("card");
    for (const char* sub : {"DCIM/100EOSR5", "DCIM/101EOSR5", "MISC", "PRIVATE/M4ROOT/CLIP", ".Spotlight-V100"})
        QDir().mkpath(card + u'/' + QLatin1String(sub));
    const QString d100 = card + "/DCIM/100EOSR5", d101 = card + "/DCIM/101EOSR5";
    // Every file has its own seed, so no two have the same content and a mix-up shows in the
    // hashes.
    r.make(d100, "KT1_0001.CR3", 900000, 1);
    r.make(d100, "KT1_0002.CR3", 5000000, 2);
    r.make(d100, "KT1_0003.CR3", 300000, 3);
    r.make(d100, "KT1_0003.JPG", 120000, 4);
    r.make(d100, "KT1_0004.CR3", 400000, 5);
    r.make(d100, "KT1_0005.CR3", 410000, 6);
    r.make(d100, "KT1_0006.CR3", 420000, 7);
    r.make(d100, "KT1_0007.MP4", 600000, 8);
    // These two must not be counted, although they lie in DCIM and one ends in .CR3.
    r.make(d100, ".DS_Store", 6000, 9);
    r.make(d100, "._KT1_0001.CR3", 4000, 10);
    // The same name as in the first folder but with other content, which forces the plan to give
    // one of them a new name.
    r.make(d101, "KT1_0001.CR3", 500000, 11);
    r.make(card + "/MISC", "info.txt", 100, 12);
    r.make(card + "/PRIVATE/M4ROOT/CLIP", "C0001.MP4", 700000, 13);
    r.make(card + "/.Spotlight-V100", "store.db", 2000, 14);
    r.card = {card, QStringLiteral("EOS_DIGITAL"), true, QStringLiteral("TEST-CARD")};

    // Hidden and system items are included, as nothing but this test should touch the made-up
    // card.
    const QStringList snapshot1 = snapshot(card, false);
    const ScanResult scan = CardScanner::scan(r.card);
    const QString mainBase = r.at("Mac/Desktop/Weddings 2026"), backupBase = r.at("Backup SSD/Weddings 2026");
    const ImportPlan plan1 = ImportPlanner::plan(r.card, scan, folderName, {mainBase, backupBase});

    // Of the 14 files made, 10 count: eight in the first DCIM folder, one in the second and the
    // clip. The two dot files, info.txt and store.db stay out.
    check(scan.files.size() == 10 && scan.problems.isEmpty(),
          QStringLiteral("import: finds every photo and clip on the card (%1 of 10)").arg(scan.files.size()));
    bool clean = true, clip = false;
    for (const SourceFile& f : scan.files) {
        clean = clean && !f.name().startsWith(u'.') && f.name() != QLatin1String("info.txt") &&
                !f.relative.contains(QLatin1String("Spotlight"));
        clip = clip || f.relative == QLatin1String("PRIVATE/M4ROOT/CLIP/C0001.MP4");
    }
    check(clean, QStringLiteral("import: leaves out hidden files, Mac housekeeping and non-photos outside DCIM"));
    check(clip, QStringLiteral("import: finds video kept outside DCIM"));
    check(plan1.newIndices().size() == 10 && plan1.doneIndices().empty(), QStringLiteral("first import: all 10 are new"));
    check(!plan1.targets.empty() &&
              plan1.targets[0].names.value(indexOf(plan1, "DCIM/101EOSR5/KT1_0001.CR3")) == QLatin1String("KT1_0001-2.CR3"),
          QStringLiteral("two different photos called KT1_0001.CR3: the second is saved as KT1_0001-2.CR3"));
    // Same plan, same drives: only the second argument differs, and raising it must turn no
    // complaint into at least one.
    check(ImportPlanner::spaceProblems(plan1, 268435456).isEmpty(), QStringLiteral("import: room on both drives"));
    check(!ImportPlanner::spaceProblems(plan1, 2305843009213693951).isEmpty(),
          QStringLiteral("import: says so when a drive hasn't room"));

    // First import.
    int events = 0;
    const auto result1 = Run::import(plan1, {}, [&](const ImportEngine::Event&) { ++events; });
    check(result1.copied.size() == 10 && result1.failed.empty() && !result1.halted && !result1.stopped,
          QStringLiteral("copies all 10 to both places (%1)").arg(result1.copied.size()));
    check(events >= 31, QStringLiteral("reports progress as it goes"));
    check(copiesMatch(plan1, result1), QStringLiteral("every copy in both places matches the card byte for byte"));
    check(noLeftovers(plan1), QStringLiteral("no half-written files left behind"));
    check(datesKept(plan1, result1), QStringLiteral("copies keep the camera's date and time"));
    // Starts as false without targets, because the loop would otherwise pass with nothing looked
    // at.
    bool records = !plan1.targets.empty();
    for (const ImportTarget& t : plan1.targets)
        records = records && ImportRecord::read(t.folder + u'/' + QLatin1String(importRecordName)).size() == 10;
    check(records, QStringLiteral("each folder gets an import record of all 10"));
    const QStringList receipts1 = ImportReceipt::write(plan1, result1, QStringLiteral("Canon EOS R5"), r.at("history"));
    const QString text1 = readText(receipts1);
    check(receipts1.size() == 2 && text1.contains(QLatin1String("Every photo on the card is accounted for")) &&
              text1.contains(QLatin1String("Nothing on the card was changed")),
          QStringLiteral("a receipt is saved in both folders"));
    check(snapshot(card, false) == snapshot1,
          QStringLiteral("the card is exactly as it was: nothing added, changed or removed"));

    // Card back in, and new shots.
    const ImportPlan plan2 = r.planAfresh(r.card, {mainBase, backupBase}, folderName);
    check(plan2.newIndices().empty() && plan2.doneIndices().size() == 10, QStringLiteral("card back in: nothing new to copy"));
    check(plan2.lastImport.has_value(), QStringLiteral("remembers when this card was last imported"));
    r.make(d100, "KT1_0008.CR3", 700000, 15);
    r.make(d100, "KT1_0009.CR3", 800000, 16);
    // The two new shots changed the card on purpose, so this snapshot replaces the first and
    // serves up to the last check.
    const QStringList snapshot2 = snapshot(card, false);
    const ImportPlan plan3 = r.planAfresh(r.card, {mainBase, backupBase}, folderName);
    check(plan3.newIndices().size() == 2 && plan3.doneIndices().size() == 10,
          QStringLiteral("keep shooting, card back in: only the 2 new photos are copied"));
    const auto result3 = Run::import(plan3);
    check(result3.copied.size() == 2 && copiesMatch(plan3, result3),
          QStringLiteral("the 2 new photos arrive in both places, checked"));
    // 10 from the first import plus these 2.
    check(plan3.targets.size() == 2 && photoCount(plan3.targets[0].folder) == 12 && photoCount(plan3.targets[1].folder) == 12,
          QStringLiteral("both folders now hold all 12"));
    check(snapshot(card, false) == snapshot2, QStringLiteral("the card is still exactly as it was"));

    // A photo deleted by the user, and a backup added later.
    if (!plan3.targets.empty()) QFile::remove(plan3.targets[0].folder + QStringLiteral("/KT1_0002.CR3"));
    // The photo is gone from the folder, so only what was noted about earlier imports can keep it
    // from counting as new.
    const ImportPlan plan4 = r.planAfresh(r.card, {mainBase}, folderName);
    check(plan4.newIndices().empty(), QStringLiteral("a photo deleted from the folder on purpose isn't copied back"));
    // The main folder needs nothing, while the new drive needs all 12, including the photo just
    // deleted from the main folder.
    const ImportPlan plan5 = r.planAfresh(r.card, {mainBase, r.at("New SSD")}, folderName);
    check(plan5.targets.size() == 2 && plan5.targets[0].names.isEmpty() && plan5.backupCatchUp() == 12,
          QStringLiteral("a backup added later gets every photo the main copy already has"));

    // Files already in the destination.
    const QString job = r.at("Other/Job");
    QDir().mkpath(job);
    copyFile(d100 + "/KT1_0004.CR3", job + "/KT1_0004.CR3");
    {
        QFile f(job + "/KT1_0003.JPG");
        if (f.open(QIODevice::WriteOnly)) f.write(bytes(1000, 99));
    }
    // Hashed before the import, to prove afterwards that this file is still the one put there.
    const auto otherBefore = hashOf(job + "/KT1_0003.JPG");
    const ImportPlan plan6 = r.planAfresh(r.card, {r.at("Other")}, QStringLiteral("Job"));
    check(!plan6.targets.empty() && plan6.targets[0].present.contains(indexOf(plan6, "DCIM/100EOSR5/KT1_0004.CR3")),
          QStringLiteral("an identical copy already in the folder counts as imported"));
    // Only the JPEG's name is taken, yet the raw file must get the same "-2", so that the pair
    // stays together.
    check(!plan6.targets.empty() &&
              plan6.targets[0].names.value(indexOf(plan6, "DCIM/100EOSR5/KT1_0003.CR3")) == QLatin1String("KT1_0003-2.CR3") &&
              plan6.targets[0].names.value(indexOf(plan6, "DCIM/100EOSR5/KT1_0003.JPG")) == QLatin1String("KT1_0003-2.JPG"),
          QStringLiteral("a RAW and its JPEG keep matching names when one of them clashes"));
    const auto result6 = Run::import(plan6);
    check(result6.failed.empty() && sameHash(otherBefore, hashOf(job + "/KT1_0003.JPG")),
          QStringLiteral("never overwrites a different photo with the same name"));

    // Copies that fail their read-back.
    const ImportPlan plan7 = r.planAfresh(r.card, {r.at("D7a"), r.at("D7b")}, QStringLiteral("Job"));
    ImportEngine::Hooks damage;
    // Spoils the temporary file between writing and checking. KT1_0005 is damaged on the first
    // attempt only and can recover; KT1_0006 is damaged on every attempt and has to end up as
    // failed.
    damage.afterWrite = [&plan7](int i, const QString& temp, int attempt) {
        const QString name = plan7.files[std::size_t(i)].name();
        if ((name == QLatin1String("KT1_0005.CR3") && attempt == 1) || name == QLatin1String("KT1_0006.CR3")) flipByte(temp);
    };
    const auto result7 = Run::import(plan7, damage);
    const int i5 = indexOf(plan7, "KT1_0005.CR3"), i6 = indexOf(plan7, "KT1_0006.CR3");
    check(has(result7.copied, i5) && copiesMatch(plan7, result7) && result7.retried >= 2,
          QStringLiteral("a copy that doesn't match the card is made again, and the new copy is checked too"));
    // 12 photos on the card less the one that keeps failing.
    check(result7.failed.count(i6) && result7.copied.size() == 11 && !result7.halted,
          QStringLiteral("a photo that keeps failing its check is reported, and the rest still come across"));
    bool neverNamed = true;
    for (const ImportTarget& t : plan7.targets) neverNamed = neverNamed && !QFileInfo::exists(t.folder + "/KT1_0006.CR3");
    check(neverNamed, QStringLiteral("a copy that failed its check never gets the photo's name"));
    check(noLeftovers(plan7), QStringLiteral("no half-written files left behind after a failed check"));
    const ImportPlan plan8 = r.planAfresh(r.card, {r.at("D7a"), r.at("D7b")}, QStringLiteral("Job"));
    // The comparison covers the whole list, so another photo wrongly planned again would fail it
    // too.
    check(plan8.newIndices() == std::vector<int>{indexOf(plan8, "KT1_0006.CR3")},
          QStringLiteral("next time, only the photo that failed is tried again"));
    const QString text7 = readText(ImportReceipt::write(plan7, result7, std::nullopt, r.at("history")));
    check(text7.contains(QLatin1String("NOT EVERYTHING WAS COPIED")),
          QStringLiteral("the receipt says plainly when something wasn't copied"));

    // Stop.
    const ImportPlan plan9 = r.planAfresh(r.card, {r.at("S8")}, QStringLiteral("Job"));
    const auto news9 = plan9.newIndices();
    // The fourth new photo, or -1, which matches no index, if there are too few.
    const int stopPoint = news9.size() > 3 ? news9[3] : -1;
    // Built here and not through Run::import, because the hook has to reach the engine it belongs
    // to. The stop is asked for just before the fourth photo is read; that photo is still
    // finished, hence 4 copied.
    ImportEngine engine9(plan9);
    engine9.hooks.beforeRead = [&engine9, stopPoint](int i, const SourceFile&) {
        if (i == stopPoint) engine9.requestStop();
    };
    const auto result9 = engine9.run([](const ImportEngine::Event&) {});
    check(result9.stopped && result9.copied.size() == 4 && copiesMatch(plan9, result9) && noLeftovers(plan9),
          QStringLiteral("Stop finishes and checks the photo it's on, then stops"));

    // A photo that can't be read.
    copyFolder(card, r.at("card9"));
    const ImportSource card9{r.at("card9"), QStringLiteral("EOS_DIGITAL"), true, QStringLiteral("CARD9")};
    const ImportPlan plan10 = r.planAfresh(card9, {r.at("D9")}, QStringLiteral("Job"));
    const auto news10 = plan10.newIndices();
    // The third new photo disappears from the card copy just before it is read, after the scan and
    // plan have already counted it.
    const int removal = news10.size() > 2 ? news10[2] : -1;
    ImportEngine::Hooks remove;
    remove.beforeRead = [removal](int i, const SourceFile& f) {
        if (i == removal) QFile::remove(f.path);
    };
    const auto result10 = Run::import(plan10, remove);
    check(result10.failed.size() == 1 && result10.failed.count(removal) &&
              news10.size() == result10.copied.size() + 1 && !result10.halted,
          QStringLiteral("a photo that can't be read is reported, and the rest still come across"));

    // The card taken out.
    copyFolder(card, r.at("card10"));
    const ImportSource card10{r.at("card10"), QStringLiteral("EOS_DIGITAL"), true, QStringLiteral("CARD10")};
    const ImportPlan plan11 = r.planAfresh(card10, {r.at("D10")}, QStringLiteral("Job"));
    const auto news11 = plan11.newIndices();
    const int pull = news11.size() > 5 ? news11[5] : -1;
    ImportEngine::Hooks pullOut;
    // Renaming the whole folder makes every card path fail at once, as pulling the card would. It
    // happens before the sixth photo: five are copied, the sixth fails, and the import must halt
    // and not try the rest.
    pullOut.beforeRead = [&r, pull](int i, const SourceFile&) {
        if (i == pull) QDir().rename(r.at("card10"), r.at("pulled"));
    };
    const auto result11 = Run::import(plan11, pullOut);
    check(result11.halted && result11.copied.size() == 5 && result11.failed.size() == 1 && noLeftovers(plan11),
          QStringLiteral("card taken out: stops and says so, leaving nothing half-written"));
    // The card must be back at its old path first, because copiesMatch hashes the originals
    // through the paths in plan11.
    QDir().rename(r.at("pulled"), r.at("card10"));
    check(copiesMatch(plan11, result11),
          QStringLiteral("card taken out: the photos copied before it came out are safe and checked"));
    const ImportPlan plan12 = r.planAfresh(card10, {r.at("D10")}, QStringLiteral("Job"));
    // The five photos already copied must not be planned again.
    check(plan11.newIndices().size() == plan12.newIndices().size() + 5,
          QStringLiteral("card back in: the import carries on from where it stopped"));

    // A name taken after planning, and the leftovers of a crash.
    const ImportPlan plan13 = r.planAfresh(r.card, {r.at("R11")}, QStringLiteral("Job"));
    const QString r11 = r.at("R11/Job");
    // The folder and its two files are made only now, so plan13 knows nothing of them and the
    // engine has to deal with the taken name itself.
    QDir().mkpath(r11);
    // Written by a process of this computer that has ended: no process id is ever this high.
    const QString crashed = temporaryName(QStringLiteral("KT1_0002.CR3"), Leftovers::uniqueTagOf(INT32_MAX));
    // The first file has 2000 bytes, unlike either card photo of that name, so it can't pass for
    // one of them. The second carries the name of an unfinished copy.
    for (const auto& [name, size, seed] : {std::tuple{QStringLiteral("KT1_0001.CR3"), 2000, 77}, std::tuple{crashed, 10, 1}}) {
        QFile f(r11 + u'/' + name);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes(size, quint32(seed)));
    }
    const auto takenBefore = hashOf(r11 + "/KT1_0001.CR3");
    const auto result13 = Run::import(plan13);
    QStringList kept;
    for (const QString& name : QDir(r11).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (name.startsWith(QLatin1String("KT1_0001"))) kept << name;
    std::sort(kept.begin(), kept.end());
    // The planted file and the two card photos called KT1_0001.CR3 make three names. The list is
    // in sorted order, where "-" comes before ".", so the plain name stands last.
    check(result13.failed.empty() &&
              kept == QStringList({"KT1_0001-2.CR3", "KT1_0001-3.CR3", "KT1_0001.CR3"}) &&
              sameHash(takenBefore, hashOf(r11 + "/KT1_0001.CR3")),
          QStringLiteral("a name taken after planning still isn't overwritten (%1)").arg(kept.join(QStringLiteral(", "))));
    check(noLeftovers(plan13), QStringLiteral("half-written files from a crash are cleared away"));
    check(snapshot(card, false) == snapshot2, QStringLiteral("after all that, the card is still exactly as it was"));
}
}  // namespace ImportChecks
