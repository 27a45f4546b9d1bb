// The folder sidebar: its two sections, lazy listings, revealing the browser's folder,
// the context menu, favourites shared between windows, and volumes coming and going.
#include "FakeVolumes.h"
#include "TestFolder.h"
#include "controls/SidebarController.h"
#include "controls/SidebarView.h"
#include "controls/UiFont.h"
#include "controls/VolumeTitleFit.h"
#include "library/Prefs.h"
#include "platform/MountWatcher.h"
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace {
// A sidebar on its own, with the favourites and volumes a test gives it; the settings are
// put back afterwards.
struct Sidebar {
    // Declared before the controller, so it exists before any sidebar is built and outlives it.
    FakeVolumes volumes;
    // Read while the members are initialised, before the constructor body replaces the shared
    // list; the destructor writes this copy back.
    QStringList savedFavourites = Prefs::shared().favourites();
    std::unique_ptr<SidebarController> controller;
    QStringList opened, openedInTab;
    bool homeInLocations = true;

    // The volumes are mounted and the favourites stored before make(), so the controller finds
    // both when it is built. Without `mount` the sidebar starts with no added volumes.
    explicit Sidebar(const QStringList& favourites, const std::function<void(FakeVolumes&)>& mount = {},
                     bool homeShown = true)
        : homeInLocations(homeShown) {
        if (mount) mount(volumes);
        Prefs::shared().setFavourites(favourites);
        make();
    }
    ~Sidebar() {
        // The sidebar goes first, so putting the favourites back doesn't rebuild one whose test is
        // over.
        controller.reset();
        Prefs::shared().setFavourites(savedFavourites);
    }
    // The callbacks note each opened folder in this struct through `this`, which therefore has to
    // stay at its address for as long as the controller lives.
    void make() {
        controller = std::make_unique<SidebarController>(homeInLocations);
        controller->onOpen = [this](const QString& f) { opened << f; };
        controller->onOpenInNewTab = [this](const QString& f) { openedInTab << f; };
        // A shown view of a fixed size gives the rows real rectangles, which the click test needs
        // to aim at them.
        controller->outline->resize(240, 600);
        controller->outline->show();
    }
    SidebarModel& model() const { return *controller->model; }
    // The rows as shown, indented by depth: "FAVOURITES", "  Pictures", "    2024", …
    QStringList shown() const {
        QStringList out;
        // A std::function, because the lambda calls itself by name for the levels below.
        std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
            for (int r = 0; r < model().rowCount(parent); ++r) {
                const QModelIndex i = model().index(r, 0, parent);
                out << QString(depth * 2, ' ') + i.data().toString();
                // Children of a collapsed row are left out even when the model already has them,
                // so the list is what a user would see.
                if (controller->outline->isExpanded(i)) walk(i, depth + 1);
            }
        };
        walk({}, 0);
        return out;
    }
    // Waits for every listing under way to arrive.
    bool settled() const {
        // Any placeholder row in the joined text keeps the wait going while the event loop runs
        // and delivers listings. Since shown() skips collapsed rows, a listing below one of those
        // isn't waited for. After five seconds the answer is false.
        return QTest::qWaitFor([&] { return !shown().join('|').contains(QStringLiteral("Loading…")); }, 5000);
    }
    // The search runs from the top, each row before its children and those before the next row, so
    // a title present in both sections gives the one under FAVOURITES. Collapsed rows are found
    // too, but a folder not listed yet isn't. Look a row up again after a rebuild instead of
    // keeping its index.
    QModelIndex row(const QString& title) const {
        const QModelIndexList found =
            model().match(model().index(0, 0), Qt::DisplayRole, title, 1, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first();
    }
};

// A null menu and a menu without entries both give an empty list.
QStringList actions(QMenu* menu) {
    QStringList out;
    if (menu)
        for (QAction* a : menu->actions()) out << a->text();
    return out;
}
}  // namespace

TEST(Sidebar, FavouritesThenTheFirstVolumeTheHomeFolderAndTheOtherVolumes) {
    TestFolder dir;
    const QString pictures = dir.mkdir("Pictures"), card = dir.mkdir("card"), disk = dir.mkdir("disk");
    {
        Sidebar s({pictures, dir.mkdir("Desk top")}, [&](FakeVolumes& v) {
            v.add(card, "EOS_DIGITAL");
            v.add(disk, "");  // no label: the mount point's name
        });
        // The title of the home row depends on who runs the test, so it is taken from the last
        // part of the home path.
        const QString home = QFileInfo(QDir::homePath()).fileName();
        EXPECT_EQ(s.shown(), (QStringList{"FAVOURITES", "  Pictures", "  Desk top", "LOCATIONS", "  Computer",
                                          "  " + home, "  EOS_DIGITAL", "  disk"}));
        // Headers cannot be chosen; folders show their path as tooltip.
        EXPECT_FALSE(s.model().flags(s.row("FAVOURITES")) & Qt::ItemIsSelectable);
        // The tooltip is compared with the resolved path, as the temporary folder may itself be
        // reached through a link.
        EXPECT_EQ(s.row("EOS_DIGITAL").data(Qt::ToolTipRole).toString(), QDir(card).canonicalPath());
    }
    // A demonstration leaves the home folder out.
    Sidebar demo({}, {}, false);
    EXPECT_EQ(demo.shown(), (QStringList{"FAVOURITES", "LOCATIONS", "  Computer"}));
}

TEST(Sidebar, SubfoldersArriveSortedAsTheFileManagerSortsWithoutHiddenOnes) {
    TestFolder dir;
    // Plain text order would put "Shoot 10" before "shoot 2", for its capital as well as its
    // digits; the expected order ignores case and compares 1, 2, 10 as numbers. "Selects" gives
    // "Shoot 1" a subfolder for the last check.
    for (const char* name : {"Shoot 10", "shoot 2", "Shoot 1", ".cache", "Shoot 1/Selects"}) dir.mkdir(name);
    dir.write("Shoot 3.jpg");
    Sidebar s({dir.path()});
    const QModelIndex top = s.row(QFileInfo(dir.path()).fileName());
    s.controller->outline->expand(top);
    ASSERT_TRUE(s.settled());
    EXPECT_EQ(s.shown().mid(1, 4), (QStringList{"  " + QFileInfo(dir.path()).fileName(), "    Shoot 1",
                                               "    shoot 2", "    Shoot 10"}));
    // A folder without subfolders has no triangle once listed.
    const QModelIndex shoot2 = s.row("shoot 2");
    // The answer is dropped here; the wait below asks again until it has turned false.
    s.model().hasChildren(shoot2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.model().hasChildren(shoot2); }, 5000));
    EXPECT_TRUE(s.model().hasChildren(s.row("Shoot 1")));
}

TEST(Sidebar, RevealSelectsTheDeepestEntryWithoutOpeningIt) {
    TestFolder dir;
    const QString pictures = dir.mkdir("home/Pictures");
    const QString deep = dir.mkdir("home/Pictures/2024/June/Wedding");
    // The path of "Card" is a plain text prefix of that of "Card 2", so a match that ignores where
    // a folder name ends would pick the wrong volume.
    const QString card = dir.mkdir("Card"), card2 = dir.mkdir("Card 2");
    dir.mkdir("Card/DCIM");
    dir.mkdir("Card 2/DCIM");
    // Both favourites contain the folder to reveal, one lying inside the other, so the choice
    // between them is put to the test.
    Sidebar s({dir.file("home"), pictures}, [&](FakeVolumes& v) {
        v.add(card, "Card");
        v.add(card2, "Card 2");
    });
    // The slash at the end is on purpose: the selected path is expected without it.
    s.controller->reveal(deep + "/");
    ASSERT_TRUE(s.settled());
    EXPECT_EQ(s.controller->selectedPath(), QDir(deep).canonicalPath());
    // Under the favourite with the longer path, the levels above expanded.
    const QModelIndex selected = s.controller->outline->currentIndex();
    // Three steps up from "Wedding": June, 2024, Pictures.
    EXPECT_EQ(selected.parent().parent().parent().data().toString(), "Pictures");
    EXPECT_EQ(selected.parent().parent().parent().parent().data().toString(), "FAVOURITES");
    EXPECT_TRUE(s.opened.isEmpty());

    // "Card 2" is no folder of "Card".
    s.controller->reveal(QDir(card2).canonicalPath() + "/DCIM");
    ASSERT_TRUE(s.settled());
    EXPECT_EQ(s.controller->outline->currentIndex().parent().data().toString(), "Card 2");
    EXPECT_TRUE(s.opened.isEmpty());
}

TEST(Sidebar, ClickingAFolderOpensItAndAHeaderOrARightClickNothing) {
    TestFolder dir;
    Sidebar s({dir.mkdir("A"), dir.mkdir("B")});
    SidebarView& view = *s.controller->outline;
    // visualRect() answers in the coordinates of the viewport, so the click is sent there and not
    // to the view.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(s.row("B")).center());
    EXPECT_EQ(s.opened, QStringList{dir.file("B")});
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(s.row("LOCATIONS")).center());
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, view.visualRect(s.row("A")).center());
    // Still the one entry from the first click; the header and the right click on "A" added
    // nothing, nor did they move the selection away from "B".
    EXPECT_EQ(s.opened, QStringList{dir.file("B")});
    EXPECT_EQ(s.controller->selectedPath(), dir.file("B"));
}

TEST(Sidebar, MenuTogglesFavouritesInEveryWindowAndOpensATab) {
    TestFolder dir;
    const QString a = dir.mkdir("A"), sub = dir.mkdir("A/Sub");
    Sidebar s({a});
    SidebarController second(true);  // another window's sidebar
    EXPECT_TRUE(actions(s.controller->menuFor(s.row("FAVOURITES"))).isEmpty());
    EXPECT_TRUE(actions(s.controller->menuFor({})).isEmpty());
    EXPECT_EQ(actions(s.controller->menuFor(s.row("A"))),
              (QStringList{"Remove from Favourites", "Open in New Tab", "Show in File Manager"}));

    // "Sub" has no row until "A" has been listed, so it is revealed and waited for before its menu
    // is asked for.
    s.controller->reveal(sub);
    ASSERT_TRUE(s.settled());
    QMenu* menu = s.controller->menuFor(s.row("Sub"));
    // value(0) gives an empty string when there are no entries, and the assertion then stops the
    // test before the entries are used by position.
    ASSERT_EQ(actions(menu).value(0), "Add to Favourites");
    // The tab entry goes first, because the favourites entry after it rebuilds the rows this menu
    // was made for.
    menu->actions()[1]->trigger();
    EXPECT_EQ(s.openedInTab, QStringList{sub});
    menu->actions()[0]->trigger();
    EXPECT_EQ(Prefs::shared().favourites(), (QStringList{a, sub}));
    ASSERT_TRUE(s.settled());
    // Rebuilt with the new favourite last, which now holds the selection.
    EXPECT_EQ(s.shown().mid(0, 4), (QStringList{"FAVOURITES", "  A", "  Sub", "LOCATIONS"}));
    EXPECT_EQ(s.controller->outline->currentIndex(), s.row("Sub"));
    // Nothing was called on the second sidebar since it was built, so its second favourite can
    // only have come through the shared settings.
    EXPECT_EQ(second.model->roots()[0]->children().size(), 2u);  // the other window's too
    EXPECT_TRUE(s.opened.isEmpty());

    s.controller->menuFor(s.row("A"))->actions()[0]->trigger();
    EXPECT_EQ(Prefs::shared().favourites(), QStringList{sub});
}

TEST(Sidebar, AVolumeAppearsWhenMountedAndGoesWhenUnmounted) {
    TestFolder dir;
    const QString card = dir.mkdir("card");
    Sidebar s({});
    EXPECT_FALSE(s.row("EOS_DIGITAL").isValid());
    // The list of volumes changes before the signal goes out, so a sidebar that reads it in answer
    // finds the card. Unmounting below keeps the same order.
    s.volumes.add(card, "EOS_DIGITAL");
    Q_EMIT MountWatcher::shared().mounted(QDir(card).canonicalPath());
    // The row may come some time after the signal, so it is waited for instead of checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.row("EOS_DIGITAL").isValid(); }, 2000));
    s.volumes.remove(card);
    Q_EMIT MountWatcher::shared().unmounted(QDir(card).canonicalPath());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.row("EOS_DIGITAL").isValid(); }, 2000));
}

TEST(Sidebar, CardsOfOneNameAreToldApartByWhereTheyAreMounted) {
    TestFolder dir;
    const QString first = dir.mkdir("a"), second = dir.mkdir("b"), other = dir.mkdir("c");
    // Neither label nor size tells the first two apart, which leaves the mount point to be added
    // to their titles; "NIKON" is the sole one of its name and stays bare.
    Sidebar s({}, [&](FakeVolumes& v) {
        v.add(first, "EOS_DIGITAL");
        v.add(second, "EOS_DIGITAL");  // on the same disk as the first: one size
        v.add(other, "NIKON");
    }, false);
    const QStringList rows = s.shown();
    EXPECT_TRUE(rows.contains("  EOS_DIGITAL · " + QDir(first).canonicalPath())) << rows.join('|').toStdString();
    EXPECT_TRUE(rows.contains("  EOS_DIGITAL · " + QDir(second).canonicalPath())) << rows.join('|').toStdString();
    EXPECT_TRUE(rows.contains("  NIKON")) << rows.join('|').toStdString();
}

TEST(Sidebar, ANarrowVolumeRowKeepsWhatTellsItFromAnotherOfItsName) {
    const QFontMetrics metrics(UiFont::font(13));
    const struct {
        const char* what;
        std::vector<VolumeTitles::Volume> volumes;
    } cases[] = {
        {"mount points that differ at their ends",
         {{"EOS_DIGITAL", "/media/ann/EOS_DIGITAL"}, {"EOS_DIGITAL", "/media/ann/EOS_DIGITAL1"}}},
        {"mount points alike at their ends", {{"CARD", "/run/media/ann/card"}, {"CARD", "/run/media/bob/card"}}},
        {"sizes after a long name", {{"CANON_EOS_R5_SLOT_ONE", "/media/ann/A"}, {"CANON_EOS_R5_SLOT_ONE", "/media/ann/B"}}},
    };
    // Just these two have sizes of their own. Every other mount point gets the same 41'943'040
    // below, so in the first two cases the size can't tell the volumes apart and the path has to.
    const std::map<QString, std::int64_t> sizes = {{"/media/ann/A", 63'860'000'000}, {"/media/ann/B", 31'910'000'000}};
    auto size = [&](const QString& root) -> std::optional<std::int64_t> {
        const auto it = sizes.find(root);
        return it == sizes.end() ? std::optional<std::int64_t>(41'943'040) : std::optional(it->second);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<VolumeTitles::Title> titles = VolumeTitles::distinct(c.volumes, size);
        // From the narrowest sidebar's row up.
        for (int width = 120; width <= 400; width += 2) {
            SCOPED_TRACE(width);
            const QString first = VolumeTitleFit::fitted(titles[0], metrics, width);
            const QString second = VolumeTitleFit::fitted(titles[1], metrics, width);
            EXPECT_NE(first, second);
            for (size_t i : {0u, 1u}) {
                const QString shown = i == 0 ? first : second;
                EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
                // Whatever is cut has to come from before the telling end, or two rows of one name
                // would read alike.
                EXPECT_TRUE(shown.endsWith(titles[i].tellingEnd)) << shown.toStdString();
            }
        }
        // With room to spare the title comes back whole.
        EXPECT_EQ(VolumeTitleFit::fitted(titles[0], metrics, 1000), titles[0].text());
    }
}
