#include "library/ShownName.h"
#include <gtest/gtest.h>

// Every name a card can hold shows as one line; the escapes read back unambiguously.
TEST(ShownName, EscapesWhatBreaksOrReordersALine) {
    const std::pair<QByteArray, const char*> cases[] = {
        {"IMG_0001.CR3", "IMG_0001.CR3"},
        {"a\nb.JPG", "a\\nb.JPG"},
        {"a\rb\tc", "a\\rb\\tc"},
        {"bell\x07\x1b\x7f", "bell\\x07\\x1B\\x7F"},
        {"back\\slash", "back\\\\slash"},
        {"n\\nb", "n\\\\nb"},                               // a real backslash-n never reads as a line break
        {"\xc2\x85next", "\\u0085next"},                    // C1 NEL
        {"evil\xe2\x80\xaegpj.exe", "evil\\u202Egpj.exe"},   // right-to-left override
        {"a\xe2\x80\xa8" "b\xe2\x80\xa9", "a\\u2028b\\u2029"},
        {"\xe2\x80\x8e\xe2\x80\x8f\xe2\x81\xa6\xe2\x81\xa9\xd8\x9c", "\\u200E\\u200F\\u2066\\u2069\\u061C"},
        {"BAD_\xff.JPG", "BAD_\\xFF.JPG"},
        {"cut\xe2\x80", "cut\\xE2\\x80"},                   // a sequence cut short
        {"\xc0\xaf", "\\xC0\\xAF"},                         // an overlong "/"
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},                // an encoded surrogate
        {"DCIM\xe2\x88\x95x.JPG", "DCIM\xe2\x88\x95x.JPG"}, // a look-alike slash stays as it is
        {"Caf\xc3\xa9 \xf0\x9f\x93\xb7", "Caf\xc3\xa9 \xf0\x9f\x93\xb7"},
    };
    for (const auto& [raw, shown] : cases) {
        SCOPED_TRACE(raw.toStdString());
        const QString s = ShownName::of(raw);
        EXPECT_EQ(s, QString::fromUtf8(shown));
        EXPECT_EQ(ShownName::line(s), s);  // what is shown needs nothing more
    }
    EXPECT_EQ(ShownName::of(QString::fromUtf8("a\nb\xe2\x80\xae")), "a\\nb\\u202E");
}

TEST(ShownName, LineEscapesAMessageButKeepsItsBackslashes) {
    EXPECT_EQ(ShownName::line(QString::fromUtf8("Couldn't open a\\b\nc\xe2\x80\xae on the card")),
              "Couldn't open a\\b\\nc\\u202E on the card");
}
