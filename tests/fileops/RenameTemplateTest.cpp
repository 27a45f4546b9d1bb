/*
 * Checks the text side of renaming: reading where a sequence starts, filling in the tokens of a
 * template, and refusing what can't be filled in. The sequence function turns typed text into a
 * Sequence or nothing, and render takes that result together with a base name and a number counted
 * from zero. A refusal arrives as a thrown RenameProblem.
 */
#include "fileops/RenameTemplate.h"
#include <gtest/gtest.h>

using RenameTemplate::Sequence;

TEST(RenameTemplate, SequenceStarts) {
    struct Case { QString text; std::optional<Sequence> seq; };
    // A Sequence holds the text before the digits, the first number and the count of digits, so
    // abc001 gives abc, 1 and 3. Outer white space is dropped but the space inside "x 01" stays.
    // The text must end in digits, at most nine of them.
    const Case cases[] = {
        {"0001", Sequence{"", 1, 4}},
        {"abc001", Sequence{"abc", 1, 3}},
        {"  0042\t", Sequence{"", 42, 4}},
        {"x 01", Sequence{"x ", 1, 2}},
        {"123456789", Sequence{"", 123456789, 9}},
        {"1", Sequence{"", 1, 1}},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"12ab", std::nullopt},
        {"1234567890", std::nullopt},
        {"a٣", std::nullopt},  // digits other than ASCII do not count
    };
    for (const auto& c : cases) EXPECT_EQ(RenameTemplate::sequence(c.text), c.seq) << c.text.toStdString();
}

TEST(RenameTemplate, RendersTokens) {
    struct Case { QString templ, base; qint64 number; QString seq, expected; };
    // The number is added to the start and padded to its width: 0001 with 2 gives 0003, while 01
    // with 9 grows to 10. A positive count takes characters from the front of the base name, a
    // negative one from its end, and a count beyond its length gives the whole name.
    const Case cases[] = {
        {"ivy-marsh-1{filenamebase:-4}", "IMG_0189", 0, "0001", "ivy-marsh-10189"},
        {"{filenamebase:3}-{filenamebase}", "IMG_0189", 0, "0001", "IMG-IMG_0189"},
        {"abc{seq}", "x", 2, "0001", "abc0003"},
        {"{seqn}", "x", 0, "2276", "2276"},
        {"{seq}", "x", 1, "abc001", "abc002"},
        {"{seq}", "x", 9, "01", "10"},
        {"{SEQ}-{FileNameBase}", "IMG", 0, "7", "7-IMG"},
        {"{seq:3}", "x", 0, "0001", "0001"},
        {"{filenamebase:99}", "IMG_1", 0, "", "IMG_1"},
        {"{filenamebase:}", "IMG_1", 0, "", "IMG_1"},
        {"{ FileNameBase : -4 }", "IMG_0189", 0, "", "0189"},
        {"{filenamebase:+2}", "IMG_0189", 0, "", "IM"},
        {"{filenamebase:-9223372036854775808}", "IMG", 0, "", "IMG"},
        {"{filenamebase:-2}", "Café👍🏽", 0, "", "é👍🏽"},  // user-perceived characters
        {"plain", "x", 0, "", "plain"},
        {"", "x", 0, "0001", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templ.toStdString());
        // The count -9223372036854775808 is the lowest a qint64 holds and has no positive
        // counterpart in that type, yet it must still give the whole name.
        EXPECT_EQ(RenameTemplate::render(c.templ, c.base, c.number, RenameTemplate::sequence(c.seq)),
                  c.expected);
    }
}

TEST(RenameTemplate, RefusalsQuoteTheTokenAsTyped) {
    struct Case { QString templ, seq, message; };
    // A lone space after the colon is refused, though nothing at all after it is accepted above.
    // 9223372036854775808 is one more than a qint64 can hold, so it does not count as a number.
    const Case cases[] = {
        {"{filenamebase:0}", "1", "{filenamebase:0} needs a number after the colon, like {filenamebase:-4}"},
        {"{filenamebase:abc}", "1", "{filenamebase:abc} needs a number after the colon, like {filenamebase:-4}"},
        {"{filenamebase: }", "1", "{filenamebase: } needs a number after the colon, like {filenamebase:-4}"},
        {"{filenamebase:9223372036854775808}", "1",
         "{filenamebase:9223372036854775808} needs a number after the colon, like {filenamebase:-4}"},
        {"{date}", "1", "{date} isn’t something Quillmoor can fill in. Use {filenamebase}, {filenamebase:-4} or {seq}"},
        {"{}", "1", "{} isn’t something Quillmoor can fill in. Use {filenamebase}, {filenamebase:-4} or {seq}"},
        {"{a{b}", "1", "{a{b} isn’t something Quillmoor can fill in. Use {filenamebase}, {filenamebase:-4} or {seq}"},
        {"a{filenamebase", "1", "There’s a { without a } after it"},
        {"a}b{seq}", "1", "There’s a } without a { before it"},
        {"{seq}", "abc", "Set where the sequence starts, like 0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templ.toStdString());
        try {
            RenameTemplate::render(c.templ, "IMG_0189", 0, RenameTemplate::sequence(c.seq));
            // Reached only when render did not throw. ADD_FAILURE records that and lets the
            // remaining cases run, where FAIL would leave the test.
            ADD_FAILURE() << "rendered";
        } catch (const RenameProblem& p) {
            EXPECT_EQ(p.message, c.message);
        }
    }
}

TEST(RenameTemplate, UsesSequence) {
    // Letter case does not matter here, but a colon with a count or spaces inside the braces make
    // the answer false.
    EXPECT_TRUE(RenameTemplate::usesSequence("a{SEQ}"));
    EXPECT_TRUE(RenameTemplate::usesSequence("{seqn}"));
    EXPECT_FALSE(RenameTemplate::usesSequence("{seq:3}"));
    EXPECT_FALSE(RenameTemplate::usesSequence("{ seq }"));
    EXPECT_FALSE(RenameTemplate::usesSequence("{filenamebase}"));
}
