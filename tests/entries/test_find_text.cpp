#include "entries/light_strings.h"

#include <gtest/gtest.h>

namespace {

struct FindCase {
    const char* name;
    std::vector<std::string> entries;
    std::string text;
    std::int32_t index;  // start index; Pos starts at 1
    bool found;
    std::int32_t wantIndex, wantPos;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindText : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindText, ByteWiseWithAsciiFolding)
{
    const FindCase& c = GetParam();
    TLightStrings l;
    for (const auto& e : c.entries) l.Add(e);
    std::int32_t index = c.index, pos = 1;
    EXPECT_EQ(l.FindText(c.text, index, pos), c.found) << c.name;
    EXPECT_EQ(index, c.wantIndex) << c.name;
    EXPECT_EQ(pos, c.wantPos) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindText,
    ::testing::Values(
        FindCase{"case folded", {"xx", "zABCz"}, "abc", 0, true, 1, 2},
        FindCase{"start at Count touches nothing", {"abc"}, "abc", 1, false, 1, 1},
        FindCase{"beyond Count unchanged", {"abc"}, "abc", 5, false, 5, 1},
        FindCase{"not found ends at Count", {"a", "b"}, "zz", 0, false, 2, 1},
        // full-width letters are compared exactly: ＡＢＣ vs ａｂｃ
        FindCase{"full width differs", {"\x82\x60\x82\x61\x82\x62"}, "\x82\x81\x82\x82\x82\x83", 0,
                 false, 1, 1},
        FindCase{"full width exact", {"x\x82\x60\x82\x61\x82\x62"}, "\x82\x60\x82\x61\x82\x62", 0,
                 true, 0, 2},
        // ア is 0x83 0x41: its trail byte equals «A»
        FindCase{"trail byte matches", {"\x83\x41"}, "a", 0, true, 0, 2},
        FindCase{"trail byte folded too", {"\x83\x61"}, "A", 0, true, 0, 2},
        FindCase{"text longer than every entry", {"ab", "abc"}, "abcd", 0, false, 2, 1},
        FindCase{"first of two", {"ab", "AB"}, "aB", 0, true, 0, 1},
        FindCase{"from index 1", {"ab", "AB"}, "aB", 1, true, 1, 1},
        FindCase{"at the very end", {"xxxab"}, "AB", 0, true, 0, 4},
        FindCase{"candidate fails then matches", {"aXaab"}, "ab", 0, true, 0, 4},
        FindCase{"non-letter first byte", {"x-1", "--2"}, "-2", 0, true, 1, 2},
        FindCase{"brackets are not letters", {"[", "{"}, "{", 0, true, 1, 1},
        FindCase{"NUL bytes inside", {std::string("a\0b", 3)}, std::string("\0B", 2), 0, true, 0,
                 2}),
    [](const auto& p) { return "case" + std::to_string(p.index); });

TEST(FindTextPos, StartsAtPosAndStepsOn)
{
    TLightStrings l;
    l.Add("abab");
    l.Add("ab");
    std::int32_t index = 0, pos = 2;
    ASSERT_TRUE(l.FindText("AB", index, pos));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(pos, 3);
    pos = 4;
    ASSERT_TRUE(l.FindText("AB", index, pos));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(pos, 1);
}

}  // namespace
