// Tags whose sidecars refuse them: what the browser shows must be what is on disk.
#include "BrowserFixture.h"
#include "browser/FullView.h"
#include "browser/FullViewBar.h"
#include "browser/KeptTagsMessage.h"
#include "browser/InfoPanel.h"
#include "browser/ThumbCell.h"
#include "controls/FlatButton.h"
#include "controls/GridCollectionView.h"
#include "controls/ToastView.h"
#include "library/Palette.h"
#include "library/Prefs.h"
#include "library/XmpStore.h"
#include <QFileInfo>
#include <sys/stat.h>

namespace {

// The name is written into the sidecar beside the tag; a tag without a colour in the settings
// gives no name.
std::optional<QString> colourName(int tag) {
    const auto colour = Prefs::shared().colour(tag);
    return colour ? std::optional<QString>(colour->name) : std::nullopt;
}

// Five photos; IMG_0002's sidecar is read-only and says 4, IMG_0004's is a link to a
// sidecar elsewhere that says 3 (never read through, so the photo reads untagged).
struct RefusingShoot {
    TestFolder folder;
    QString readOnly, link, linkTarget;
    QByteArray readOnlyBytes, linkTargetBytes;
    RefusingShoot() {
        const QString jpeg = sample("jpeg/o1_HMD_Nokia_8.3_5G_offset.jpg");
        folder.mkdir("shoot");
        // Copies of a real photo, so that the browser has something to decode.
        for (int i = 1; i <= 5; ++i) QFile::copy(jpeg, folder.file(QString("shoot/IMG_000%1.JPG").arg(i)));
        readOnly = folder.file("shoot/IMG_0002.xmp");
        // Has to come before the chmod, since a read-only sidecar refuses the write. EXPECT is
        // used because gtest's ASSERT returns from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(XmpStore::write(4, colourName(4), folder.file("shoot/IMG_0002.JPG")));
        ::chmod(readOnly.toUtf8().constData(), 0444);
        // Kept to prove later that a refused write left the file byte for byte alone.
        readOnlyBytes = readAll(readOnly);
        const QString elsewhere = folder.write("elsewhere/OTHER.JPG");
        EXPECT_TRUE(XmpStore::write(3, colourName(3), elsewhere));
        linkTarget = folder.file("elsewhere/OTHER.xmp");
        linkTargetBytes = readAll(linkTarget);
        link = folder.file("shoot/IMG_0004.xmp");
        // The first argument is the file pointed to, the second the link that is made. The link
        // bears the name of photo 4's sidecar.
        EXPECT_TRUE(QFile::link(linkTarget, link));
    }
    QString shoot() const { return folder.file("shoot"); }
    QString photo(int i) const { return folder.file(QString("shoot/IMG_000%1.JPG").arg(i)); }
};

// Waits for the tagging's outcome to come back to the main thread.
void settle(Window& w, const QString& toastText) {
    // The queued writes are finished first; the toast then appears only as the event loop runs,
    // which qWaitFor takes care of. The toast's text is the sign that the outcome has reached the
    // window.
    XmpStore::drain();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.toast()->text() == toastText; }, 3000))
        << w.toast()->text().toStdString();
}

std::vector<int> tagsShown(const Window& w) {
    std::vector<int> tags;
    // In the order of the grid. Sorted by name, entry 0 is IMG_0001, which the tests rely on for
    // their indexes.
    for (const PhotoRef& p : w.b->state->visible()) tags.push_back(p->tag);
    return tags;
}

}  // namespace

TEST(TagSaving, RefusedSidecarsKeepTheirTagOnScreenInTheCountsAndOnDisk) {
    Prefs::shared().setSortKey(SortKey::name);
    RefusingShoot s;
    Window w(s.shoot(), 5);
    // Photo 4 reads 0 although the file behind its link says 3.
    ASSERT_EQ(tagsShown(w), (std::vector<int>{0, 4, 0, 0, 0}));

    w.key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(w.b->state->selection().size(), 5u);
    w.key('2');
    settle(w, "2 photos kept their old tag: IMG_0002.xmp is read-only, IMG_0004.xmp is a link to another file");

    // On screen: the state and the cells drawn from it.
    EXPECT_EQ(tagsShown(w), (std::vector<int>{2, 4, 2, 0, 2}));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(w.name(i).toStdString());
        auto cell = std::dynamic_pointer_cast<ThumbCell>(w.grid()->cellForItem(i));
        ASSERT_TRUE(cell);
        // An untagged photo has no colour of its own, so its cell must show the neutral track.
        EXPECT_EQ(cell->tagColour(), Prefs::shared().tagColour(tagsShown(w)[size_t(i)]).value_or(Theme::tagTrack()));
    }
    // The filter bar counts what the sidecars hold.
    EXPECT_EQ(w.chip(2)->label(), "3");
    EXPECT_EQ(w.chip(4)->label(), "1");
    EXPECT_EQ(w.chip(3)->label(), "0");
    EXPECT_EQ(w.chip(0)->label(), "Untagged 1");
    // On disk: the three written, the two refused left byte for byte as they were.
    const auto labels = Prefs::shared().labelMap();
    // Read afresh from the sidecars and compared with the screen, so a tag shown but never written
    // would be found.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(XmpStore::readTag(s.photo(i), labels), tagsShown(w)[size_t(i - 1)]) << i;
    EXPECT_EQ(readAll(s.readOnly), s.readOnlyBytes);
    // Equal bytes alone would not show that the sidecar kept its mode: it must still lack the
    // owner's write permission.
    EXPECT_EQ(QFileInfo(s.readOnly).permissions() & QFile::WriteOwner, 0);
    // A write that puts a new file in place of the old would have turned the link into an ordinary
    // file.
    EXPECT_TRUE(QFileInfo(s.link).isSymLink());
    EXPECT_EQ(readAll(s.linkTarget), s.linkTargetBytes);

    // In the full view the pill and the tag keys go back too.
    w.b->state->setCurrent(1);
    w.b->state->setSelection({1});
    ASSERT_EQ(w.name(w.b->state->current()), "IMG_0002.JPG");
    w.key(Qt::Key_Return);
    ASSERT_EQ(w.b->state->mode(), ViewMode::full);
    w.key('5');
    settle(w, "1 photo kept its old tag: IMG_0002.xmp is read-only");
    EXPECT_EQ(w.b->state->currentPhoto()->tag, 4);
    EXPECT_EQ(w.full()->pill->text(), colourName(4).value_or("") + " · 4");
    // Key 5 was pressed, so both keys are checked: 4 must be lit again and 5 must be off.
    EXPECT_TRUE(w.b->findChild<FullViewBar*>()->tagKey(4)->isOn());
    EXPECT_FALSE(w.b->findChild<FullViewBar*>()->tagKey(5)->isOn());
    EXPECT_EQ(w.chip(4)->label(), "1");
    EXPECT_EQ(readAll(s.readOnly), s.readOnlyBytes);
}

TEST(TagSaving, ARefusedPhotoComesBackIntoTheFilteredGrid) {
    Prefs::shared().setSortKey(SortKey::name);
    RefusingShoot s;
    Window w(s.shoot(), 5);
    QTest::mouseClick(w.chip(4), Qt::LeftButton);  // tag 4: IMG_0002 alone
    ASSERT_EQ(w.b->state->visible().size(), 1u);
    // Held from before the change, to show later that the very same photo object returns.
    const PhotoRef photo = w.b->state->visible()[0];
    std::vector<size_t> shown;
    // Connected after the filter was clicked, so that only the changes caused by the new tag are
    // recorded.
    QObject::connect(w.b->state, &BrowserState::photosChanged, [&] { shown.push_back(w.b->state->visible().size()); });
    w.key('6');
    settle(w, "1 photo kept its old tag: IMG_0002.xmp is read-only");
    // Tagged 6 it leaves the grid at once; refused, it comes back.
    EXPECT_EQ(shown, (std::vector<size_t>{0, 1}));
    ASSERT_EQ(w.b->state->visible().size(), 1u);
    EXPECT_EQ(w.b->state->visible()[0], photo);
    EXPECT_EQ(photo->tag, 4);
}

// Every photo that kept its old tag is accounted for: sidecars refused for one reason are
// counted together, and those past what a toast holds are counted at the end.
TEST(TagSaving, MessageGroupsTheReasonsAndAccountsForEverySidecar) {
    // Builds refusals from a sidecar's name and what is said of it; the full message is the two
    // joined, as in A.xmp is read-only.
    auto refused = [](const std::vector<std::pair<QString, QString>>& sidecars) {
        std::vector<XmpStore::Refusal> out;
        for (const auto& [name, said] : sidecars) out.push_back({"/shoot/" + name, name, name + said, 0});
        return out;
    };
    const QString readOnly = " is read-only", hardLinks = " has other names (hard links) that would no longer share it";
    std::vector<std::pair<QString, QString>> malformed;
    // The numbers are padded to four digits, and the line number differs in each, so no two of the
    // 30 reasons are alike and none can be grouped.
    for (int n = 1; n <= 30; ++n)
        malformed.push_back({QString("IMG_%1.xmp").arg(n, 4, 10, QChar('0')),
                             QString(" is not well-formed XML (line %1: Premature end of document.)").arg(n)});
    const struct {
        const char* what;
        int photos;
        std::vector<XmpStore::Refusal> refused;
        QString text;
    } cases[] = {
        {"one", 1, refused({{"A.xmp", readOnly}}), "1 photo kept its old tag: A.xmp is read-only"},
        {"a pair", 2, refused({{"A.xmp", readOnly}}), "2 photos kept their old tag: A.xmp is read-only"},
        {"two reasons, one sidecar each", 2, refused({{"A.xmp", readOnly}, {"B.xmp", " is a link to another file"}}),
         "2 photos kept their old tag: A.xmp is read-only, B.xmp is a link to another file"},
        {"counted by reason, the most first",
         11,
         refused({{"A.xmp", " is a link to another file"}, {"B.xmp", readOnly}, {"C.xmp", hardLinks}, {"D.xmp", readOnly},
                  {"E.xmp", hardLinks}, {"F.xmp", readOnly}, {"G.xmp", hardLinks}, {"H.xmp", readOnly},
                  {"I.xmp", hardLinks}, {"J.xmp", " could not be read (Input/output error)"}}),
         "11 photos kept their old tag: 4 sidecars are read-only, 4 have other names (hard links), "
         "A.xmp is a link to another file, J.xmp could not be read (Input/output error)"},
        {"errors alike, and changed meanwhile",
         4,
         refused({{"A.xmp", " could not be read (Input/output error)"}, {"B.xmp", " could not be read (Input/output error)"},
                  {"C.xmp", ": another program changed it meanwhile"}, {"D.xmp", ": another program changed it meanwhile"}}),
         "4 photos kept their old tag: 2 sidecars could not be read (Input/output error), "
         "2 were changed by another program meanwhile"},
        {"a reason said of one sidecar only", 3,
         refused({{"A.xmp", " has no rdf:Description to add the tag to"}, {"B.xmp", " has no rdf:Description to add the tag to"},
                  {"C.xmp", " has no rdf:Description to add the tag to"}}),
         "3 photos kept their old tag: A.xmp has no rdf:Description to add the tag to (and 2 more like it)"},
        {"more reasons than a toast holds", 30, refused(malformed),
         "30 photos kept their old tag: IMG_0001.xmp is not well-formed XML (line 1: Premature end of document.), "
         "IMG_0002.xmp is not well-formed XML (line 2: Premature end of document.), and 28 more for other reasons"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The photo count is passed apart from the sidecars, as a pair can share one. In the case
        // of 11 photos the 10 sidecars fall into 4 + 4 + 1 + 1; of two equal groups, the one met
        // first leads. With 30 separate reasons two are spelled out and the other 28 counted.
        EXPECT_EQ(KeptTagsMessage::text(c.photos, c.refused), c.text);
    }
}
