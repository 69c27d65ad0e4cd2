#include "entries/light_strings.h"
#include "platform/exception.h"

#include "hex.h"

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
        FindCase{"full width lower is not upper", {"\x82\x81\x82\x82\x82\x83"},
                 "\x82\x60\x82\x61\x82\x62", 0, false, 1, 1},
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
    [](const auto& p) { return CaseName(p.index, p.param.name); });

TEST(FindTextIndex, ANegativeIndexIsAnIndexError)
{
    TLightStrings l;
    l.Add("abc");
    std::int32_t index = -1, pos = 1;
    EXPECT_THROW(l.FindText("abc", index, pos), Exception);
    TLightStrings empty;
    EXPECT_THROW(empty.FindText("abc", index, pos), Exception);
    EXPECT_EQ(index, -1);
}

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

namespace {

// The search step by step, as its definition reads: the reference for the
// filtered implementation.
bool NaiveFind(const std::vector<std::string>& entries, const std::string& text, std::int32_t& index,
               std::int32_t& pos)
{
    auto fold = [](unsigned char c) { return c >= 0x61 && c <= 0x7A ? c - 0x20 : c; };
    for (; index < static_cast<std::int32_t>(entries.size()); ++index, pos = 1) {
        const std::string& e = entries[static_cast<std::size_t>(index)];
        for (; pos <= static_cast<std::int32_t>(e.size() - text.size()) + 1; ++pos) {
            bool all = true;
            for (std::size_t k = 0; k < text.size() && all; ++k)
                all = fold(static_cast<unsigned char>(e[pos - 1 + k])) ==
                      fold(static_cast<unsigned char>(text[k]));
            if (all) return true;
        }
    }
    return false;
}

TEST(FindTextRandom, AgreesWithTheStepByStepSearch)
{
    const std::string alphabet = "aAbBzZ-\x83\x41\x61\x82";
    std::uint32_t seed = 7;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::string> entries(next() % 6);
        TLightStrings l;
        for (auto& e : entries) {
            e.resize(next() % 40);
            for (char& c : e) c = alphabet[next() % alphabet.size()];
            l.Add(e);
        }
        std::string text(1 + next() % 3, 'a');
        for (char& c : text) c = alphabet[next() % alphabet.size()];
        std::int32_t i1 = 0, p1 = 1, i2 = 0, p2 = 1;
        bool want = NaiveFind(entries, text, i1, p1);
        ASSERT_EQ(l.FindText(text, i2, p2), want) << round;
        if (want) {
            ASSERT_EQ(i2, i1) << round;
            ASSERT_EQ(p2, p1) << round;
        }
    }
}

}  // namespace
