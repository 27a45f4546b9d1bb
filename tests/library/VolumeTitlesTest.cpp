/*
 * Checks, case by case, the titles given to a list of volumes so that no two read alike. A unique
 * name stands alone; a shared name gets the size as displayed, and where that is unknown or still
 * shared, the mount path. Sizes come from a lookup passed in as a callable, which lets the test
 * supply them without real disks and record which volumes were asked about.
 */
#include "library/VolumeTitles.h"
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>

TEST(VolumeTitles, OnlyVolumesSharingANameAddWhatTellsThemApartAsShown) {
    // The last two both round to 41.94 MB (41.943040 and 41.944064), so comparing raw byte counts
    // would take them for different although their titles would read the same.
    const std::map<QString, std::int64_t> sizes = {{"/media/a/EOS_DIGITAL", 63'860'000'000},
                                                   {"/media/a/EOS_DIGITAL1", 31'910'000'000},
                                                   {"/media/a/EOS_DIGITAL2", 63'860'000'000},
                                                   {"/media/a/NIKON", 127'000'000'000},
                                                   // one nominal size from two cameras: 1 KiB apart
                                                   {"/media/b/EOS_DIGITAL", 41'943'040},
                                                   {"/media/b/EOS_DIGITAL1", 41'944'064}};
    QStringList asked;
    auto size = [&](const QString& root) -> std::optional<std::int64_t> {
        asked << root;
        const auto it = sizes.find(root);
        return it == sizes.end() ? std::nullopt : std::optional(it->second);
    };
    struct Case {
        const char* what;
        std::vector<VolumeTitles::Volume> volumes;
        QStringList titles;
        // The part of the detail that tells a volume apart: the whole size, or the shortest run of
        // trailing path components, such as /a/CARD where /CARD would fit the others too. A path
        // with nothing more to add, /CARD, is given whole; a name that is enough leaves this
        // empty.
        QStringList tellingEnds;
    };
    const Case cases[] = {
        {"names all differ", {{"EOS_DIGITAL", "/media/a/EOS_DIGITAL"}, {"NIKON", "/media/a/NIKON"}},
         {"EOS_DIGITAL", "NIKON"}, {"", ""}},
        {"sizes differ", {{"EOS_DIGITAL", "/media/a/EOS_DIGITAL"}, {"EOS_DIGITAL", "/media/a/EOS_DIGITAL1"},
                          {"NIKON", "/media/a/NIKON"}},
         {"EOS_DIGITAL · 63.86 GB", "EOS_DIGITAL · 31.91 GB", "NIKON"}, {"63.86 GB", "31.91 GB", ""}},
        {"two of one size, one of another",
         {{"EOS_DIGITAL", "/media/a/EOS_DIGITAL"}, {"EOS_DIGITAL", "/media/a/EOS_DIGITAL1"},
          {"EOS_DIGITAL", "/media/a/EOS_DIGITAL2"}},
         {"EOS_DIGITAL · /media/a/EOS_DIGITAL", "EOS_DIGITAL · 31.91 GB", "EOS_DIGITAL · /media/a/EOS_DIGITAL2"},
         {"/EOS_DIGITAL", "31.91 GB", "/EOS_DIGITAL2"}},
        {"sizes 1 KiB apart that show alike",
         {{"EOS_DIGITAL", "/media/b/EOS_DIGITAL"}, {"EOS_DIGITAL", "/media/b/EOS_DIGITAL1"}},
         {"EOS_DIGITAL · /media/b/EOS_DIGITAL", "EOS_DIGITAL · /media/b/EOS_DIGITAL1"},
         {"/EOS_DIGITAL", "/EOS_DIGITAL1"}},
        {"a size that cannot be read, mount points alike at their ends",
         {{"CARD", "/media/a/CARD"}, {"CARD", "/media/b/CARD"}, {"CARD", "/CARD"}},
         {"CARD · /media/a/CARD", "CARD · /media/b/CARD", "CARD · /CARD"}, {"/a/CARD", "/b/CARD", "/CARD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        const std::vector<VolumeTitles::Title> titles = VolumeTitles::distinct(c.volumes, size);
        QStringList texts, ends;
        for (const VolumeTitles::Title& t : titles) {
            texts << t.text();
            ends << t.tellingEnd;
            // An empty end passes too, since every string ends with the empty one.
            EXPECT_TRUE(t.detail.endsWith(t.tellingEnd));
        }
        EXPECT_EQ(texts, c.titles);
        EXPECT_EQ(ends, c.tellingEnds);
        EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size());  // no two alike
        EXPECT_FALSE(asked.contains("/media/a/NIKON"));  // a name of its own needs no size
    }
}
