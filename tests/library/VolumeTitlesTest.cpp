#include "library/VolumeTitles.h"
#include <QStringList>
#include <gtest/gtest.h>
#include <map>

TEST(VolumeTitles, OnlyVolumesSharingANameAddTheirSizeOrMountPoint) {
    const std::map<QString, std::int64_t> sizes = {{"/media/a/EOS_DIGITAL", 63'860'000'000},
                                                   {"/media/a/EOS_DIGITAL1", 31'910'000'000},
                                                   {"/media/a/EOS_DIGITAL2", 63'860'000'000},
                                                   {"/media/a/NIKON", 127'000'000'000}};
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
    };
    const Case cases[] = {
        {"names all differ", {{"EOS_DIGITAL", "/media/a/EOS_DIGITAL"}, {"NIKON", "/media/a/NIKON"}},
         {"EOS_DIGITAL", "NIKON"}},
        {"sizes differ", {{"EOS_DIGITAL", "/media/a/EOS_DIGITAL"}, {"EOS_DIGITAL", "/media/a/EOS_DIGITAL1"},
                          {"NIKON", "/media/a/NIKON"}},
         {"EOS_DIGITAL · 63.86 GB", "EOS_DIGITAL · 31.91 GB", "NIKON"}},
        {"two of one size, one of another",
         {{"EOS_DIGITAL", "/media/a/EOS_DIGITAL"}, {"EOS_DIGITAL", "/media/a/EOS_DIGITAL1"},
          {"EOS_DIGITAL", "/media/a/EOS_DIGITAL2"}},
         {"EOS_DIGITAL · /media/a/EOS_DIGITAL", "EOS_DIGITAL · 31.91 GB", "EOS_DIGITAL · /media/a/EOS_DIGITAL2"}},
        {"a size that cannot be read", {{"CARD", "/media/a/CARD"}, {"CARD", "/media/b/CARD"}},
         {"CARD · /media/a/CARD", "CARD · /media/b/CARD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        const std::vector<QString> titles = VolumeTitles::distinct(c.volumes, size);
        EXPECT_EQ(QStringList(titles.begin(), titles.end()), c.titles);
        EXPECT_FALSE(asked.contains("/media/a/NIKON"));  // a name of its own needs no size
    }
}
