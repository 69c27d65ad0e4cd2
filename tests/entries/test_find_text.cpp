/*
 * Checks a list's text search and the folded matcher for a single text by comparing them with
 * hand-written cases and with a plain reference search. A list search takes a start index and a
 * 1-based position by reference and leaves the place of the hit in both. NaiveFind keeps the same
 * contract in its simplest form, and NaiveFirst narrows it to one text with a 0-based result. The
 * random tests use fixed seeds, so a failing round comes back on the next run. The last test
 * bounds the number of byte comparisons instead of measuring time.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "entries/folded_search.h"
#include "entries/light_strings.h"
#include "hex.h"
#include "platform/exception.h"

namespace {

// One search and the state it must leave behind. On a miss wantIndex is the entry count, or the
// start index itself if that was already beyond it.
struct FindCase {
    const char* name;
    std::vector<std::string> entries;
    std::string text;
    std::int32_t index;  // start index; Pos starts at 1
    bool found;
    std::int32_t wantIndex, wantPos;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show a parameter in
// its messages.
void PrintTo(const FindCase& c, std::ostream* os)
{
    *os << c.name;
}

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

// "candidate fails then matches" has an "a" at 1, 3 and 4 of "aXaab", and only the last is
// followed by "b", hence 4. The brackets matter because "[" (0x5B) and "{" (0x7B) differ by 0x20
// just as a letter's two cases do, yet must stay distinct.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindText,
    ::testing::Values(
        FindCase{"case folded", {"xx", "zABCz"}, "abc", 0, true, 1, 2},
        FindCase{"start at Count touches nothing", {"abc"}, "abc", 1, false, 1, 1},
        FindCase{"beyond Count unchanged", {"abc"}, "abc", 5, false, 5, 1},
        FindCase{"not found ends at Count", {"a", "b"}, "zz", 0, false, 2, 1},
        // full-width letters are compared exactly: ＡＢＣ vs ａｂｃ
        FindCase{"full width differs",
                 {"\x82\x60\x82\x61\x82\x62"},
                 "\x82\x81\x82\x82\x82\x83",
                 0,
                 false,
                 1,
                 1},
        FindCase{"full width lower is not upper",
                 {"\x82\x81\x82\x82\x82\x83"},
                 "\x82\x60\x82\x61\x82\x62",
                 0,
                 false,
                 1,
                 1},
        FindCase{"full width exact",
                 {"x\x82\x60\x82\x61\x82\x62"},
                 "\x82\x60\x82\x61\x82\x62",
                 0,
                 true,
                 0,
                 2},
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
        FindCase{
            "NUL bytes inside", {std::string("a\0b", 3)}, std::string("\0B", 2), 0, true, 0, 2}),
    [](const auto& p) { return CaseName(p.index, p.param.name); });

TEST(FindTextIndex, ANegativeIndexIsAnIndexError)
{
    TLightStrings l;
    l.Add("abc");
    std::int32_t index = -1, pos = 1;
    EXPECT_THROW(l.FindText("abc", index, pos), Exception);
    TLightStrings empty;
    // An empty list has nothing to search, but the negative index must still raise. The same index
    // variable serves both calls, so the check below covers both.
    EXPECT_THROW(empty.FindText("abc", index, pos), Exception);
    EXPECT_EQ(index, -1);
}

TEST(FindTextPos, StartsAtPosAndStepsOn)
{
    TLightStrings l;
    l.Add("abab");
    l.Add("ab");
    // From position 2 of "abab" the search passes "ba" and matches at 3.
    std::int32_t index = 0, pos = 2;
    ASSERT_TRUE(l.FindText("AB", index, pos));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(pos, 3);
    // Only "b" is left from position 4, so the search moves to the next entry, where the position
    // must restart at 1.
    pos = 4;
    ASSERT_TRUE(l.FindText("AB", index, pos));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(pos, 1);
}

}  // namespace

namespace {

// The search step by step, as its definition reads: the reference for the
// filtered implementation.
bool NaiveFind(const std::vector<std::string>& entries, const std::string& text,
               std::int32_t& index, std::int32_t& pos)
{
    // Only bytes 0x61 to 0x7A change: "a" (0x61) becomes 0x41, while 0x83 stays as it is.
    auto fold = [](unsigned char c) { return c >= 0x61 && c <= 0x7A ? c - 0x20 : c; };
    // The caller's position applies to the first entry only. Resetting it in the loop step also
    // leaves it at 1 after a miss, with index equal to the entry count.
    for (; index < static_cast<std::int32_t>(entries.size()); ++index, pos = 1) {
        const std::string& e = entries[static_cast<std::size_t>(index)];
        // With an entry shorter than the text the unsigned difference wraps, and the cast makes it
        // negative: sizes 2 and 4 give -2, the limit is -1, and the loop body is skipped.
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
    // A linear congruential step; the result is bits 16 to 30 of the new seed, 0 to 32767.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::string> entries(next() % 6);
        TLightStrings l;
        for (auto& e : entries) {
            e.resize(next() % 40);
            for (char& c : e) c = alphabet[next() % alphabet.size()];
            l.Add(e);
        }
        // One to three bytes, so the text is never empty.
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

// --- the search inside one text ----------------------------------------------

// A text with the 16 readable bytes after its end that the search may load.
struct Padded {
    // The pointers from Begin and End point into this string, so the object must outlive their
    // use.
    std::string bytes;
    explicit Padded(const std::string& text) : bytes(text + std::string(16, '\0')) {}
    const unsigned char* Begin() const
    {
        return reinterpret_cast<const unsigned char*>(bytes.data());
    }
    const unsigned char* End() const { return Begin() + bytes.size() - 16; }
};

// Position of the first folded occurrence, or -1.
long NaiveFirst(const std::string& text, const std::string& needle)
{
    std::vector<std::string> one{text};
    std::int32_t index = 0, pos = 1;
    // Turns the 1-based position into an offset from 0.
    return NaiveFind(one, needle, index, pos) ? pos - 1 : -1;
}

// Random needles over a few letters of both cases (periodic ones among
// them) in random texts that often hold near copies: the candidates'
// comparisons, and the two-way search that takes over at once when the
// budget is nothing, find the step-by-step search's first place.
TEST(FoldedSearch, BothWaysAgreeWithTheStepByStepSearch)
{
    const std::string alphabet = "aAbB\x83";
    std::mt19937 rng(20270108);
    int found = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string needle(1 + rng() % 9, 'a');
        // Every third round draws from "a" and "A" alone, which fold to the same letter, so the
        // needle is one repeated letter.
        for (char& c : needle) c = alphabet[rng() % (round % 3 == 0 ? 2 : alphabet.size())];
        std::string text;
        // The limit is drawn anew at each step, which favours short texts.
        while (text.size() < rng() % 60) {
            if (rng() % 4 == 0)
                text += needle.substr(0, rng() % (needle.size() + 1));
            else
                text += alphabet[rng() % alphabet.size()];
        }
        const Padded t(text);
        const long want = NaiveFirst(text, needle);
        for (TFoldedSearch::Budget budget :
             {TFoldedSearch::DefaultBudget, TFoldedSearch::Budget{0, 0}}) {
            const TFoldedSearch search(needle, budget);
            const unsigned char* p = search.Find(t.Begin(), t.End());
            ASSERT_EQ(p == nullptr ? -1 : p - t.Begin(), want)
                << "needle " << Hex(needle) << " text " << Hex(text) << " budget " << budget.Factor;
        }
        found += want >= 0 ? 1 : 0;
    }
    // Of 20000 rounds, between a quarter and three quarters must hit, so that neither outcome goes
    // nearly untested.
    EXPECT_GT(found, 5000);
    EXPECT_LT(found, 15000);
}

// Texts where every place is a candidate that fails late: the comparisons
// stay within a few bytes per byte of text (a comparison at every place
// would read the needle's length at each).
TEST(FoldedSearch, ComparesLinearly)
{
    constexpr std::size_t N = 1 << 20;
    struct Case {
        std::string text, needle;
        long want;
    };
    // In the third case the text has N + 1 bytes and the needle 101, so the only match starts at N
    // - 100.
    const Case cases[] = {
        {std::string(N, 'x'), std::string(1000, 'x') + "y", -1},
        {std::string(N, 'x'), std::string(10000, 'X') + "y", -1},
        {std::string(N, 'x') + "Y", std::string(100, 'x') + "y", static_cast<long>(N) - 100},
        {std::string(N, 'x'), "y" + std::string(1000, 'x'), -1},
        {[] {
             std::string s;
             while (s.size() < N) s += "ab";
             return s;
         }(),
         "abababababababababac", -1},
    };
    for (const Case& c : cases) {
        const Padded t(c.text);
        std::uint64_t compared = 0;
        const TFoldedSearch search(c.needle);
        const unsigned char* p = search.Find(t.Begin(), t.End(), &compared);
        EXPECT_EQ(p == nullptr ? -1 : p - t.Begin(), c.want) << c.needle.size();
        // For a text of N bytes the bound is 8 * 1048576 + 4096 = 8392704, whatever the needle's
        // length.
        EXPECT_LE(compared, 8 * c.text.size() + 4096) << "needle of " << c.needle.size();
    }
}

}  // namespace
