// The searches' reverse pass, and their work on long texts: on texts made
// to restart at every position, and on random ones, the work a search
// counts stays within a constant times the text's length, with the results
// of the routines as their definitions read. (Sent to the reverse automaton
// after every first run, the searches meet the plain routines in
// test_match_plain.cpp, the reference matcher in test_component.cpp and the
// match table in test_match.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hex.h"
#include "pattern_gen.h"
#include "plain_matcher.h"
#include "platform/encoding.h"
#include "regexp/awk_str.h"
#include "runner_match.h"

namespace {

// 東 is 93 8C (both bytes in the lead range), ア 83 41 (its trail byte is
// "A"); 0x83 and 0x93 alone are lead bytes that join whatever follows.
TGenAlphabet Alphabet()
{
    return {{"a", "b", "a*", "(a|b)*", ".", ".*", "[^b]", "x", "A", "\x83\x41", "\x93\x8C",
             "\x93\x8C*", "\\n", "\\r", "\\0", "()", "^", "$", "[\x81\x40-\x93\x8C]"},
            {"a", "a", "aa", "b", "x", "A", "\x83\x41", "\x93\x8C", "\x93\x8C\x93\x8C", "\x83",
             "\x93", "\n", "\r", "\r\n", "\xB1"},
            10,
            4};
}

std::string Where(const std::string& pattern, const TAWKStr& re, const std::string& text)
{
    return "pattern " + Hex(pattern) + (re.UseFuzzyCharDic() ? " (fuzzy)" : "") + " text " +
           Hex(text) + (re.LineSeparator() == mcls_LF ? " LF" : " CRLF");
}

// The reverse automaton is asked, and made, for most of the patterns above:
// every text whose first run fails sends the search there.
TEST(ReversePass, IsAskedWhenTheFirstRunFails)
{
    TAWKStr re;
    re.SetRegExp("a*d|c");
    EXPECT_EQ(RunnerMatch(re, "aaac", ReverseAtOnce), std::make_pair(4, 1));
    ASSERT_NE(re.CurrentReverse(), nullptr);
    EXPECT_GT(re.CurrentReverse()->StateCount(TReverseRules::Std), 0);
    EXPECT_EQ(re.CurrentReverse()->StateCount(TReverseRules::Prim), 0);
    re.SetRegExp("a*d$|^c");
    EXPECT_EQ(RunnerMatch(re, "aaa\nc", ReverseAtOnce), std::make_pair(5, 1));
    EXPECT_GT(re.CurrentReverse()->StateCount(TReverseRules::Prim), 0);
}

// --- work on long texts ------------------------------------------------------

// What a search may count per byte of text, and besides: the runs read at
// most four bytes a byte before the backward pass (matcher.h), then the
// pass reads the text once more, and a run or two from the start it finds
// read it again. Sixteen leaves room; a search that restarts at every
// position counts thousands of bytes a byte on these texts.
constexpr double WorkPerByte = 16;
constexpr double WorkSlack = 4096;

// Each text ends with the one byte the pattern matches, or holds no match.
struct WorkCase {
    const char* Label;
    std::string Pattern;
    bool Fuzzy;
    std::string Text;
    bool MatchesLastByte;
};

std::string Repeat(const std::string& piece, std::size_t bytes)
{
    std::string s;
    while (s.size() < bytes) s += piece;
    return s;
}

TEST(MatchWork, RestartingPatternsStayLinear)
{
    constexpr std::size_t N = 1 << 16;
    const std::string as(N, 'a');
    const WorkCase cases[] = {
        {"a*d|c", "a*d|c", false, as + "c", true},
        {"a*d|c widened", "a*d|c", true, as + "c", true},
        {".*d|c widened", ".*d|c", true, as + "c", true},
        {"literal of 5,001", std::string(5000, 'a') + "b", false, as, false},
        {"kanji whose trail bytes lead", Utf8ToCp932("東*d|c"), false, Repeat("\x93\x8C", N) + "c",
         true},
        {"line end", "a*d$|c", false, as + "c", true},
        {"line heads", "^(a|\n)*d|c", false, Repeat("aaaaaaa\n", N) + "c", true},
        {"line end before CR", "(a|\r)*d$|c", false, Repeat("aaa\r", N) + "c", true},
        {"no match", "a*d|c", false, as, false},
    };
    TAWKStr re;
    double largest = 0;
    for (const WorkCase& c : cases) {
        re.SetUseFuzzyCharDic(c.Fuzzy);
        re.SetRegExp(c.Pattern);
        const double n = static_cast<double>(c.Text.size());
        const auto want = c.MatchesLastByte ? std::make_pair(static_cast<int>(c.Text.size()), 1)
                                            : std::make_pair(0, 0);
        for (auto mode : {mcls_CRLF, mcls_LF}) {
            re.SetLineSeparator(mode);
            std::uint64_t work = 0;
            EXPECT_EQ(RunnerMatch(re, c.Text, TMatchRunner::DefaultBudget, &work), want) << c.Label;
            EXPECT_LE(static_cast<double>(work), WorkPerByte * n + WorkSlack)
                << c.Label << (mode == mcls_LF ? " LF" : " CRLF");
            largest = std::max(largest, static_cast<double>(work) / n);
        }
    }
    RecordProperty("largest_work_per_byte", std::to_string(largest));
}

// Random patterns over long texts of random pieces.
TEST(MatchWork, RandomPatternsStayLinear)
{
    TPatternGen gen(20270107, Alphabet());
    TAWKStr re;
    double largest = 0;
    int searched = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string pattern = gen.AnchoredPattern(1 + static_cast<int>(gen.Below(3)));
        try {
            re.SetUseFuzzyCharDic(i % 4 == 0);
            re.SetRegExp(pattern);
        } catch (const ERegExpParser&) {
            continue;
        }
        std::string text;
        while (text.size() < 8192) text += gen.Text();
        std::uint64_t work = 0;
        re.SetLineSeparator(i % 2 == 0 ? mcls_CRLF : mcls_LF);
        const auto got = RunnerMatch(re, text, TMatchRunner::DefaultBudget, &work);
        ASSERT_EQ(got, PlainMatch(re, text)) << Where(pattern, re, text);
        const double n = static_cast<double>(text.size());
        EXPECT_LE(static_cast<double>(work), WorkPerByte * n + WorkSlack)
            << Where(pattern, re, text);
        largest = std::max(largest, static_cast<double>(work) / n);
        ++searched;
    }
    EXPECT_GT(searched, 200);
    RecordProperty("largest_work_per_byte", std::to_string(largest));
}

}  // namespace
