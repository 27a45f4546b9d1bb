// The selection rules of a browser, without a window: what a rebuilt list keeps, what the
// full view steps through, which photos a command acts on, and what is announced.
#include "browser/BrowserState.h"
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// Photos "a".."f" (listing order reversed, so sorting by name changes the order), tags as given.
std::vector<PhotoRef> shoot(const std::vector<int>& tags = {0, 0, 0, 0, 0, 0}) {
    std::vector<PhotoRef> out;
    for (int i = int(tags.size()) - 1; i >= 0; --i) {
        auto p = makePhoto(QStringLiteral("/s/%1.jpg").arg(QChar('a' + i)), MediaKind::jpeg, 1, 0);
        p->tag = tags[size_t(i)];
        out.push_back(p);
    }
    return out;
}

QString names(const BrowserState& s, const std::vector<int>& indices) {
    QString out;
    for (int i : indices) out += s.visible()[size_t(i)]->name.left(1);
    return out;
}
QString names(const std::vector<PhotoRef>& photos) {
    QString out;
    for (const auto& p : photos) out += p->name.left(1);
    return out;
}

// Records the order of the state's announcements.
struct Announcements {
    QStringList heard;
    explicit Announcements(BrowserState& s) {
        QObject::connect(&s, &BrowserState::photosChanged, [this] { heard << "photos"; });
        QObject::connect(&s, &BrowserState::currentChanged, [this] { heard << "current"; });
        QObject::connect(&s, &BrowserState::selectionChanged, [this] { heard << "selection"; });
        QObject::connect(&s, &BrowserState::modeChanged, [this] { heard << "mode"; });
        QObject::connect(&s, &BrowserState::filterChanged, [this] { heard << "filter"; });
        QObject::connect(&s, &BrowserState::sortChanged, [this] { heard << "sort"; });
    }
    QStringList take() { return std::exchange(heard, {}); }
};
}  // namespace

TEST(BrowserState, RebuiltListsKeepWhatTheyShould) {
    BrowserState s(SortKey::name, true);
    Announcements said(s);
    s.setAll(shoot(), BrowserState::Keep::nothing);
    EXPECT_EQ(names(s, s.film()), "abcdef");
    EXPECT_EQ(s.current(), 0);
    EXPECT_EQ(names(s, s.selection()), "a");  // a fresh folder selects its first photo
    EXPECT_EQ(said.take(), (QStringList{"photos", "current", "selection"}));

    s.setSelection({3, 1, 1, 42});  // sorted, once each, nothing out of range
    EXPECT_EQ(names(s, s.selection()), "bd");
    s.setCurrent(3);  // d
    said.take();
    s.setSort(SortKey::name, false);
    EXPECT_EQ(names(s.visible()), "fedcba");
    EXPECT_EQ(s.currentPhoto()->name, "d.jpg");  // the current photo moves with its place
    EXPECT_EQ(names(s, s.selection()), "db");
    EXPECT_EQ(said.take(), (QStringList{"sort", "photos", "current", "selection"}));

    // The current photo gone: its position stays, limited to the new last one.
    auto fewer = s.all();
    fewer.erase(fewer.begin() + 2);  // d (listing order is f..a)
    s.setAll(fewer, BrowserState::Keep::position);
    EXPECT_EQ(s.currentPhoto()->name, "c.jpg");
    EXPECT_EQ(names(s, s.selection()), "b");
    s.setAll({}, BrowserState::Keep::position);
    EXPECT_EQ(s.current(), 0);
    EXPECT_TRUE(s.selection().empty());
    EXPECT_FALSE(s.currentPhoto());

    // Setting what is already there announces nothing.
    said.take();
    s.setCurrent(0);
    s.setSelection({});
    s.setFilter({});
    s.setSort(SortKey::name, false);
    EXPECT_TRUE(said.take().isEmpty());
}

TEST(BrowserState, TheFilterShowsTheUnionOfItsTagsAndTheCurrentPhotoStaysValid) {
    BrowserState s(SortKey::name, true);
    s.setAll(shoot({1, 0, 3, 1, 0, 2}), BrowserState::Keep::nothing);
    s.setCurrent(5);  // f, tag 2
    s.setFilter({1, 3});
    EXPECT_EQ(names(s.visible()), "acd");
    EXPECT_EQ(s.current(), 2);  // f is gone: the old index, limited
    EXPECT_EQ(names(s, s.selection()), "a");
    s.setFilter({0});
    EXPECT_EQ(names(s.visible()), "be");
    s.setFilter({7});
    EXPECT_TRUE(s.visible().empty());
    EXPECT_EQ(s.current(), 0);
    EXPECT_EQ(s.all().size(), 6u);
}

TEST(BrowserState, TheFullViewStepsThroughTwoOrMoreSelectedPhotosOnly) {
    BrowserState s(SortKey::name, true);
    s.setAll(shoot({0, 0, 2, 0, 2, 2}), BrowserState::Keep::nothing);
    s.setSelection({2, 4, 5});
    s.setCurrent(1);  // not among them: the first of them becomes current
    s.setMode(ViewMode::full);
    EXPECT_EQ(s.film(), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(s.current(), 2);
    EXPECT_EQ(s.filmPosition(4), 1);
    EXPECT_EQ(names(*s.fullItems()), "cef");

    // The shown photo filtered away: the next of the chosen becomes current; none of them
    // left: the whole folder again.
    s.setCurrent(4);
    s.setFilter({2});
    EXPECT_EQ(names(s.visible()), "cef");
    s.setAll({s.all()[0], s.all()[1], s.all()[4], s.all()[5]}, BrowserState::Keep::currentPhoto);  // f, e, b, a
    EXPECT_EQ(names(s.visible()), "ef");
    EXPECT_EQ(s.currentPhoto()->name, "e.jpg");
    s.setFilter({});
    s.setAll({s.all()[2], s.all()[3]}, BrowserState::Keep::position);  // b, a
    EXPECT_FALSE(s.fullItems());
    EXPECT_EQ(s.film(), (std::vector<int>{0, 1}));

    // Back in the grid the current photo is selected when it was not.
    s.setSelection({0});
    s.setCurrent(1);
    s.setMode(ViewMode::grid);
    EXPECT_EQ(s.selection(), (std::vector<int>{1}));
    // One photo selected: the full view steps through the whole folder.
    s.setMode(ViewMode::full);
    EXPECT_FALSE(s.fullItems());
    EXPECT_EQ(s.film(), (std::vector<int>{0, 1}));
}

TEST(BrowserState, WhatACommandActsOn) {
    struct Case {
        const char* what;
        ViewMode mode;
        std::vector<int> selection;
        int current;
        const char* files;   // copy, move, reveal, rename
        const char* action;  // edit in, move to Bin
        const char* tag;
    } cases[] = {
        {"grid, nothing selected", ViewMode::grid, {}, 1, "b", "b", "b"},
        {"grid, one selected", ViewMode::grid, {3}, 1, "d", "d", "d"},
        {"grid, three selected", ViewMode::grid, {0, 2, 4}, 2, "ace", "ace", "ace"},
        {"full, one selected, another shown", ViewMode::full, {3}, 1, "b", "b", "b"},
        {"full, three selected", ViewMode::full, {0, 2, 4}, 2, "ace", "c", "c"},
        {"grid, empty folder", ViewMode::grid, {}, -1, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrowserState s(SortKey::name, true);
        s.setAll(c.current < 0 ? std::vector<PhotoRef>{} : shoot(), BrowserState::Keep::nothing);
        s.setSelection({});
        s.setCurrent(std::max(c.current, 0));
        s.setMode(c.mode);  // the grid selects the current photo when nothing is
        s.setSelection(c.selection);
        s.setCurrent(std::max(c.current, 0));
        EXPECT_EQ(names(s.targetsForFiles()), c.files);
        EXPECT_EQ(names(s.targetsForAction()), c.action);
        EXPECT_EQ(names(s, s.tagTargets()), c.tag);
    }
}
