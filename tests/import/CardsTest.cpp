/*
 * Checks how Cards tells camera cards from other volumes, using fake volumes mounted on folders
 * inside a temporary test folder. Each test makes the folders, registers them with the fake,
 * adjusts flags where needed through the reference that add returns, and then asks Cards. source
 * and mounted describe cards, while isOnCard answers for a path and remembers its answer per
 * mounting. Changing the flags or folders of a volume already asked about therefore needs
 * forgetAll before isOnCard is asked again.
 */
#include "import/Cards.h"
#include "FakeVolumes.h"
#include "TestFolder.h"
#include <QDir>
#include <gtest/gtest.h>

namespace {
struct CardsFixture : ::testing::Test {
    TestFolder dir;
    FakeVolumes fake;
    // Answers are kept in Cards and not in the fixture, so they are dropped before and after a
    // test to stop one test's volumes from answering for another's.
    void SetUp() override { Cards::forgetAll(); }
    void TearDown() override { Cards::forgetAll(); }
};
}  // namespace

TEST_F(CardsFixture, CardTestByFlagsAndDCIM) {
    dir.mkdir("usb/DCIM");
    dir.mkdir("internal/DCIM");
    dir.mkdir("deep/PHOTOS/DCIM");
    // DCIM exists here as a plain file, so a check for the name alone would wrongly pass.
    dir.write("plainfile/DCIM", "not a folder");
    dir.mkdir("ejectonly/DCIM");
    dir.mkdir("unknown/DCIM");
    fake.add(dir.file("usb"), "EOS_DIGITAL", "1234-ABCD");
    auto& internal = fake.add(dir.file("internal"), "Data");
    internal.removable = false, internal.ejectable = false, internal.internal = true;
    fake.add(dir.file("deep"), "Deep");
    fake.add(dir.file("plainfile"), "Plain");
    auto& eject = fake.add(dir.file("ejectonly"), "Image");
    // Not removable and internal, so the ejectable flag, left as the fake set it, is what can
    // still qualify this volume.
    eject.removable = false, eject.internal = true;
    auto& unknown = fake.add(dir.file("unknown"), "Net");
    unknown.removable.reset(), unknown.ejectable.reset(), unknown.internal.reset();

    const auto usb = Cards::source(dir.file("usb"));
    ASSERT_TRUE(usb);
    EXPECT_EQ(usb->name, "EOS_DIGITAL");
    EXPECT_EQ(usb->volumeID, QString("1234-ABCD"));
    EXPECT_TRUE(usb->isCard);
    EXPECT_EQ(usb->root, dir.file("usb"));
    EXPECT_FALSE(Cards::source(dir.file("internal")));
    EXPECT_FALSE(Cards::source(dir.file("deep")));
    EXPECT_FALSE(Cards::source(dir.file("plainfile")));
    EXPECT_TRUE(Cards::source(dir.file("ejectonly")));
    EXPECT_FALSE(Cards::source(dir.file("unknown")));  // absent "internal" does not qualify
    EXPECT_FALSE(Cards::source(dir.file("nowhere")));

    std::vector<QString> names;
    for (const auto& c : Cards::mounted()) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<QString>{"EOS_DIGITAL", "Image"}));
}

TEST_F(CardsFixture, RootFileSystemIsNeverACardAndHiddenCardsAreNotListed) {
    dir.mkdir("hidden/DCIM");
    auto& hidden = fake.add(dir.file("hidden"), "Hidden");
    // Hiding affects the listing: source still describes the volume when asked by path.
    hidden.hidden = true;
    EXPECT_TRUE(Cards::source(dir.file("hidden")));
    EXPECT_TRUE(Cards::mounted().empty());
    EXPECT_FALSE(Cards::source("/"));
    EXPECT_FALSE(Cards::isOnCard(dir.path()));
}

TEST_F(CardsFixture, IsOnCardIsCachedPerMounting) {
    dir.mkdir("card/DCIM/100EOSR5");
    fake.add(dir.file("card"), "EOS_DIGITAL");
    EXPECT_TRUE(Cards::isOnCard(dir.file("card/DCIM/100EOSR5")));
    EXPECT_TRUE(Cards::isOnCard(dir.file("card")));
    EXPECT_FALSE(Cards::isOnCard(dir.file("card/missing")));
    EXPECT_FALSE(Cards::isOnCard(dir.path()));
    // The same mounting is not looked at again until the cache is emptied.
    QDir(dir.file("card/DCIM")).removeRecursively();
    EXPECT_TRUE(Cards::isOnCard(dir.file("card")));
    Cards::forgetAll();
    EXPECT_FALSE(Cards::isOnCard(dir.file("card")));

    // A stick taken out and a card mounted at the same place: the new mounting is asked
    // afresh at once, and the other way round.
    fake.remove(dir.file("card"));
    dir.mkdir("card/DCIM");
    fake.add(dir.file("card"), "EOS_DIGITAL");
    EXPECT_TRUE(Cards::isOnCard(dir.file("card")));
    fake.remove(dir.file("card"));
    // Same path and DCIM still in place, with no forgetAll in between: an answer remembered by
    // path alone would still be true.
    auto& internal = fake.add(dir.file("card"), "Internal");
    internal.removable = false, internal.ejectable = false, internal.internal = true;
    EXPECT_FALSE(Cards::isOnCard(dir.file("card")));
}

TEST_F(CardsFixture, TheRootFileSystemIsNeverACardEvenWithDCIM) {
    dir.mkdir("system/DCIM");
    auto& root = fake.add(dir.file("system"), "this computer");
    root.rootFileSystem = true;  // and removable, as the fake's volumes are
    EXPECT_FALSE(Cards::source(dir.file("system")));
    EXPECT_FALSE(Cards::isOnCard(dir.file("system/DCIM")));
    root.removable.reset(), root.ejectable.reset(), root.internal.reset();  // properties unknown
    // Without this the question below would get the answer remembered from before the flags were
    // cleared.
    Cards::forgetAll();
    EXPECT_FALSE(Cards::isOnCard(dir.file("system/DCIM")));
}

TEST_F(CardsFixture, UnreadablePropertiesWithDCIMFailClosed) {
    dir.mkdir("net/DCIM");
    dir.mkdir("net2");
    auto& net = fake.add(dir.file("net"), "Share");
    net.removable.reset(), net.ejectable.reset(), net.internal.reset();
    auto& net2 = fake.add(dir.file("net2"), "Share2");
    net2.removable.reset(), net2.ejectable.reset(), net2.internal.reset();
    EXPECT_FALSE(Cards::source(dir.file("net")));
    // source refuses a volume with unknown flags, but isOnCard counts it as a card once DCIM is
    // there; net2, without DCIM, shows that unknown flags alone aren't enough.
    EXPECT_TRUE(Cards::isOnCard(dir.file("net/DCIM")));
    EXPECT_FALSE(Cards::isOnCard(dir.file("net2")));
}
