// The component's fast search (required factor, flat tables, existence
// filter, memchr skips, start bytes, dead states, and the reverse pass, to
// which a search is sent after its first run) against the search routines as their definitions
// read (tests/support/plain_matcher), on random patterns with anchors,
// escapes, classes and the fuzzy widening, and random texts with both line
// separators, lone lead bytes and trail bytes that look like pattern
// characters.
#include <gtest/gtest.h>

#include <string>

#include "hex.h"
#include "pattern_gen.h"
#include "plain_matcher.h"
#include "regexp/awk_str.h"
#include "runner_match.h"

namespace {

// 東 is 93 8C, ア 83 41 (its trail byte is "A"), あ 82 A0; 0x83 and 0x93
// alone are lead bytes that join whatever follows.
TGenAlphabet Alphabet()
{
    return {{"a",
             "b",
             "x",
             "A",
             "\x83\x41",
             "\x82\xA0",
             ".",
             "[ab]",
             "[^a]",
             "[\x82\xA0-\x83\x41]",
             "\\.",
             "()",
             "\\n",
             "\\r",
             "\\0",
             "\x93\x8C",
             "\x93\x8C\x8B\x9E",
             "\x82\xAA",
             "-",
             "\x81\x5B",
             "Tel",
             "^",
             "$",
             "[^\x93\x8C]"},
            {"a", "b", "x", "A", "\x83\x41", "\x82\xA0", "\x83", "\n", "\r", "\r\n", "\x93\x8C",
             "\x8B\x9E", "\x93", "\xB1", "\xDE", "-", "\x81\x5B", "Tel", "\x82\xAA"},
            10,
            8};
}

TEST(FastPaths, SameResultsAsThePlainRoutines)
{
    TPatternGen gen(20261220, Alphabet());
    TAWKStr re;
    int matched = 0, unmatched = 0, skipping = 0, pairing = 0, factored = 0, alternatives = 0,
        led = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string pattern = gen.AnchoredPattern(1 + static_cast<int>(gen.Below(3)));
        try {
            re.SetUseFuzzyCharDic(i % 3 == 0);
            re.SetRegExp(pattern);
        } catch (const ERegExpParser&) {
            continue;  // «a|^» and the like: not every random pattern parses
        }
        skipping += re.CurrentFilter() != nullptr && re.CurrentFilter()->SkipByte() >= 0 ? 1 : 0;
        pairing += re.CurrentFilter() != nullptr && re.CurrentFilter()->HasPairs() ? 1 : 0;
        factored += re.CurrentFactor() != nullptr ? 1 : 0;
        alternatives +=
            re.CurrentFactor() != nullptr && re.CurrentFactor()->Needles().size() > 1 ? 1 : 0;
        led +=
            re.CurrentFactor() != nullptr && re.CurrentFactor()->Lead() != TMatchFactor::Unbounded
                ? 1
                : 0;
        for (int k = 0; k < 20; ++k) {
            const std::string text = gen.Text();
            re.SetLineSeparator(k % 2 == 0 ? mcls_CRLF : mcls_LF);
            std::int32_t pos = 0, len = 0;
            re.Match(text, pos, len);
            const std::pair<int, int> want = PlainMatch(re, text);
            ASSERT_EQ(std::make_pair(static_cast<int>(pos), static_cast<int>(len)), want)
                << "pattern " << Hex(pattern) << (re.UseFuzzyCharDic() ? "(fuzzy) " : "") << "text "
                << Hex(text) << (k % 2 == 0 ? " CRLF" : " LF");
            ASSERT_EQ(PathsThatDisagree(re, text, want), "")
                << "pattern " << Hex(pattern) << (re.UseFuzzyCharDic() ? "(fuzzy) " : "") << "text "
                << Hex(text) << (k % 2 == 0 ? " CRLF" : " LF");
            (pos != 0 ? matched : unmatched) += 1;
        }
    }
    // The random cases reach both outcomes, the skipping and the pair filter,
    // and patterns with a required factor of one needle and of several, and
    // with a bounded lead (an entry's runs then start near the needles).
    EXPECT_GT(matched, 10000);
    EXPECT_GT(unmatched, 10000);
    EXPECT_GT(skipping, 100);
    EXPECT_GT(pairing, 100);
    EXPECT_GT(factored, 500);
    EXPECT_GT(alternatives, 100);
    EXPECT_GT(led, 300);
}

// Patterns whose tables leave out the filter (too many search sets), whose
// single start byte is a common trail byte, whose filter goes two bytes a
// step or skips to its one start byte, or that have a required factor and
// so no filter, take the other paths.
TEST(FastPaths, PatternsWithoutFilterOrWithATrailByteSkip)
{
    TPatternGen gen(7, Alphabet());
    TAWKStr re;
    const char* const patterns[] = {
        "(a|b)*a(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)",
        "A",
        "AA|Ab",
        "\x93\x8C(\x8B\x9E)?",
        "x$",
        "\x82\xA0|Tel",
        "\x83\x41\x82\xA0",
        "[a-z][\x82\xA0-\x82\xF1]",
        "(A|A[a-z]*)"};
    for (const char* pattern : patterns) {
        re.SetRegExp(pattern);
        for (int k = 0; k < 3000; ++k) {
            const std::string text = gen.Text();
            std::int32_t pos = 0, len = 0;
            re.Match(text, pos, len);
            const std::pair<int, int> want = PlainMatch(re, text);
            ASSERT_EQ(std::make_pair(static_cast<int>(pos), static_cast<int>(len)), want)
                << "pattern " << Hex(pattern) << "text " << Hex(text);
            ASSERT_EQ(PathsThatDisagree(re, text, want), "")
                << "pattern " << Hex(pattern) << "text " << Hex(text);
        }
    }
    re.SetRegExp(patterns[0]);
    EXPECT_EQ(re.CurrentFilter(), nullptr);
    // A pattern with a required factor goes without the filter: the texts
    // it refuses are refused by the factor first.
    re.SetRegExp("\x82\xA0|Tel");
    EXPECT_NE(re.CurrentFactor(), nullptr);
    EXPECT_EQ(re.CurrentFilter(), nullptr);
    re.SetRegExp("(A|A[a-z]*)");
    EXPECT_EQ(re.CurrentFactor(), nullptr);
    ASSERT_NE(re.CurrentFilter(), nullptr);
    EXPECT_EQ(re.CurrentFilter()->SkipByte(), 'A');
    re.SetRegExp("[a-z][\x82\xA0-\x82\xF1]");
    EXPECT_EQ(re.CurrentFactor(), nullptr);
    ASSERT_NE(re.CurrentFilter(), nullptr);
    EXPECT_TRUE(re.CurrentFilter()->HasPairs());
}

}  // namespace
