// The matcher: the match table through every path that finds a match
// (TAWKStr under both line separators, the plain routines, the reverse
// pass, the reference matcher), the rules at the end of a text, bad texts,
// and the flat tables against the DFA's list lookup.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hex.h"
#include "plain_matcher.h"
#include "platform/encoding.h"
#include "platform/mbcs.h"
#include "reference_matcher.h"
#include "regexp/awk_str.h"
#include "runner_match.h"

namespace {

// Japanese literals are written in UTF-8 and converted to CP932.
std::string J(const char* utf8)
{
    return Utf8ToCp932(utf8);
}

enum Sep { CRLF, LF, Both };

struct MatchCase {
    std::string Pattern;
    std::string Text;
    Sep Mode;
    int Pos, Len;
};

// clang-format off
const MatchCase MatchTable[] = {
    // the empty pattern matches the empty string at the first position
    {"", "", Both, 1, 0},
    {"", "abc", Both, 1, 0},
    {"a", "", Both, 0, 0},
    // leftmost, then longest
    {"b+", "abbbc", Both, 2, 3},
    {"a|ab", "xab", Both, 2, 2},
    {"x*", "abc", Both, 1, 0},
    {"(a|b)*c", "xababcab", Both, 2, 5},
    // a line head is the start or the byte after a line feed, in both modes
    {"^b", "ab\nbc", Both, 4, 1},
    {"^b", "ab\rbc", Both, 0, 0},
    {"^b", "b", Both, 1, 1},
    {"^ab|a", "ab", Both, 1, 2},
    {"^a|b", "xb", Both, 2, 1},
    {"^", "abc", Both, 1, 0},
    {"^b", "a\n", Both, 0, 0},
    // a line ends before the mode's separator or at the end of the text
    {"a$", "xa\r\ny", CRLF, 2, 1},
    {"a$", "xa\r\ny", LF, 0, 0},
    {"a$", "xa\ny", LF, 2, 1},
    {"a$", "xa\ny", CRLF, 0, 0},
    {"a$", "xa", Both, 2, 1},
    {"$", "abc", Both, 4, 0},
    {"$", "abc\r\nd", CRLF, 4, 0},
    {"$", "abc\r\nd", LF, 5, 0},
    {"^$", "", Both, 1, 0},
    {"^a$", "a", Both, 1, 1},
    // the line-end test is made only where the run stopped
    {"a$|a\r\nb", "a\r\nc", CRLF, 0, 0},
    {"a$|a\r\nb", "a\r\nb", CRLF, 1, 4},
    // positions and lengths count bytes
    {J("い"), J("あい"), Both, 3, 2},
    {J("あ+"), J("xああy"), Both, 2, 4},
    // a trail byte is never a start position ("ア" is 83 41, trail "A")
    {"A", "\x83" "AA", Both, 3, 1},
    {"A", "\x83" "A", Both, 0, 0},
    {".", "\x83" "A", Both, 1, 2},
    // a lead byte right before the end counts as a single byte
    {"[\\x81-\\x9f]", "a\x82", Both, 2, 1},
    {".", "\x82", Both, 1, 1},
    {"a.", "a\x82", Both, 1, 2},
    {"\\x82a0", "\x82", Both, 0, 0},
    // a run that reaches the terminator ends there, transitions on 0 or not
    {"a\\0", "a", Both, 0, 0},
    {"a\\0*", "ab", Both, 1, 1},
    {"a\\0|ab", "xab", Both, 2, 2},
    {"a\\0*$", "a", Both, 1, 1},
    {"(\\0)*", "", Both, 1, 0},
    // "." excludes LF and CR
    {"a.b", "a\nb a\rb axb", Both, 9, 3},
    // a literal "^" inside "." of the same state: the first transition of the
    // sorted list (the range) wins, so the "^" branch is never taken
    {"a^b|a.c", "a^b", Both, 0, 0},
    {"a^b|a.c", "a^c", Both, 1, 3},
    {"a$b|a.c", "a$b", Both, 0, 0},
    // codes above the last a text can hold are no characters: the anchors'
    // labels and the empty one among them. A class range is cut there, and a
    // literal or class of such codes alone matches nothing
    {"^y|x[\\x01-\\xFFFF]", "x", Both, 0, 0},
    {"^y|x[\\x01-\\xFFFF]", "xz", Both, 1, 2},
    {"^y|x[\\x01-\\xFFFF]", "ay", Both, 0, 0},
    {"x[\\xFC40-\\xFFFF]", "ax\xFC\x40", Both, 2, 3},
    {"\\xFFFE.c$", "\xFE.c", Both, 0, 0},
    {"\\xFFFE.c$", "abc", Both, 0, 0},
    {"\\xFFFD|^a", "a", Both, 1, 1},
    {"^q|[\\xFFF0-\\xFFFE]b", "b", Both, 0, 0},
    {"^q|[\\xFFF0-\\xFFFE]b", "x\nb", Both, 0, 0},
    {"^q|[\\xFFF0-\\xFFFE]b", "q", Both, 1, 1},
    {"a[\\xFFF0-\\xFFFE]|^q", "xa", Both, 0, 0},
    {"a\\xFFFE", "xa", Both, 0, 0},
    {"[\\xFFFD\\xFFFEa]", "\n", Both, 0, 0},
    {"[\\xFFFD\\xFFFEa]", "ba", Both, 2, 1},
    {"[^\\xFFFDa]", "ab", Both, 2, 1},
    // ... though any number of them is the empty string
    {"a\\xFFFF*b", "ab", Both, 1, 2},
    {"a\\xFFFD?$", "a", Both, 1, 1},
};
// clang-format on

void ExpectMatch(TAWKStr& re, const MatchCase& c, TMatchCORE_LineSeparator mode)
{
    re.SetLineSeparator(mode);
    std::int32_t pos = -1, len = -1;
    const std::int32_t result = re.Match(c.Text, pos, len);
    EXPECT_TRUE(result == c.Pos && pos == c.Pos && len == c.Len)
        << "pattern «" << c.Pattern << "» text " << Hex(c.Text)
        << (mode == mcls_LF ? " (LF)" : " (CRLF)") << ": got " << result << "/" << pos << " " << len
        << ", want " << c.Pos << " " << c.Len;
}

TEST(MatchTable, EveryRowUnderItsSeparators)
{
    TAWKStr re;
    for (const MatchCase& c : MatchTable) {
        re.SetRegExp(c.Pattern);
        if (c.Mode != LF) ExpectMatch(re, c, mcls_CRLF);
        if (c.Mode != CRLF) ExpectMatch(re, c, mcls_LF);
    }
}

// Every row under each line separator it holds for: Found(re, text) gives
// the match as (position, length) with the component set to that separator.
template <class Found>
void ExpectEveryRow(Found found)
{
    TAWKStr re;
    for (const MatchCase& c : MatchTable) {
        re.SetRegExp(c.Pattern);
        for (auto mode : {mcls_CRLF, mcls_LF}) {
            if ((mode == mcls_CRLF && c.Mode == LF) || (mode == mcls_LF && c.Mode == CRLF))
                continue;
            re.SetLineSeparator(mode);
            EXPECT_EQ(found(re, c.Text), std::make_pair(c.Pos, c.Len))
                << "pattern «" << c.Pattern << "» text " << Hex(c.Text)
                << (mode == mcls_LF ? " (LF)" : " (CRLF)");
        }
    }
}

// The routines as their definitions read, walking the DFA's lists.
TEST(MatchTable, ThePlainRoutinesGiveEveryRow)
{
    ExpectEveryRow([](TAWKStr& re, const std::string& text) { return PlainMatch(re, text); });
}

// A search sent to the reverse pass after its first run.
TEST(MatchTable, TheReversePassGivesEveryRow)
{
    ExpectEveryRow(
        [](TAWKStr& re, const std::string& text) { return RunnerMatch(re, text, ReverseAtOnce); });
}

// The brute-force reference, on the rows in its syntax (no escapes, no
// anchors, whose rules are the engine's own).
TEST(MatchTable, TheReferenceMatcherGivesEveryRowItReads)
{
    int compared = 0;
    for (const MatchCase& c : MatchTable) {
        if (c.Pattern.find_first_of("\\^$") != std::string::npos) continue;
        const auto got = ReferenceMatch(c.Pattern, c.Text).value_or(std::make_pair(0, 0));
        EXPECT_EQ(got, std::make_pair(c.Pos, c.Len))
            << "pattern «" << c.Pattern << "» text " << Hex(c.Text);
        ++compared;
    }
    EXPECT_GT(compared, 10);  // a good part of the rows are in its syntax
}

// The tables must answer exactly as the DFA's list lookup for every state and
// every code a text can hold; list mode walks copies of those lists.
TEST(MatchTables, TableEqualsListLookupForEveryCode)
{
    TAWKStr re;
    for (const MatchCase& c : MatchTable) {
        re.SetRegExp(c.Pattern);
        const TMatchTables& table = re.CurrentTables();
        const TMatchTables list(re.CurrentDFA(), re.LineHeadCode(), re.LineTailCode(), 0);
        ASSERT_TRUE(table.UsesTable()) << c.Pattern;
        ASSERT_FALSE(list.UsesTable());
        ASSERT_EQ(table.StateCount(), list.StateCount());
        for (TMatchTables::State s = 0; s < table.StateCount(); ++s) {
            EXPECT_EQ(table.HeadNext(s), list.HeadNext(s));
            EXPECT_EQ(table.HasTailTrans(s), list.HasTailTrans(s));
            for (std::uint32_t ch = 1; ch <= RE_MaxTextCode; ++ch) {
                if (table.Next(s, static_cast<REChar>(ch)) !=
                    list.Next(s, static_cast<REChar>(ch))) {
                    ADD_FAILURE() << "pattern «" << c.Pattern << "» state " << s << " code " << ch;
                    break;
                }
            }
        }
    }
}

// The start state's numbered successor on a code equals the DFA's own lookup
// on the start state, by acceptance and by its onward transitions.
TEST(MatchTables, NextDFAStateWalksTheSortedList)
{
    TAWKStr re;
    re.SetRegExp("a^b|a.c");
    const TRE_DFAState* start = re.CurrentDFA().StartState();
    const TRE_DFAState* afterA = TMatchCORE::NextDFAState(start, 'a');
    ASSERT_NE(afterA, nullptr);
    EXPECT_EQ(TMatchCORE::NextDFAState(afterA, '\n'), nullptr);  // "." excludes LF
    const TRE_DFAState* afterCaret = TMatchCORE::NextDFAState(afterA, '^');
    ASSERT_NE(afterCaret, nullptr);
    EXPECT_EQ(afterCaret, TMatchCORE::NextDFAState(afterA, 'x'));  // the "." target
    EXPECT_EQ(TMatchCORE::NextDFAState(afterCaret, 'b'), nullptr);
    EXPECT_NE(TMatchCORE::NextDFAState(afterCaret, 'c'), nullptr);
    EXPECT_EQ(TMatchCORE::NextDFAState(nullptr, 'a'), nullptr);
}

// The existence filter is made for ordinary patterns and left out where its
// sets would grow too many; the results are the same either way.
TEST(MatchTables, FilterOnlyWhileSmall)
{
    TAWKStr re;
    re.SetRegExp("[A-Z][0-9]");  // without a required factor
    EXPECT_EQ(re.CurrentFactor(), nullptr);
    EXPECT_NE(re.CurrentFilter(), nullptr);
    std::int32_t pos = 0, len = 0;
    EXPECT_EQ(re.Match("xyA0", pos, len), 3);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(re.Match("a0", pos, len), 0);
    const std::string hard = "(a|b)*a(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)";
    re.SetRegExp(hard);
    EXPECT_EQ(re.CurrentFilter(), nullptr);
    EXPECT_EQ(re.Match("xb" + std::string("a") + std::string(12, 'b') + "x", pos, len), 2);
    EXPECT_EQ(len, 14);
    EXPECT_EQ(re.Match("xaaaaaaaaaaaa", pos, len), 0);
}

// Hand-built DFA records: a small builder that keeps the states alive and
// links each state's transitions in the order given (which must already be
// ascending CharBegin, as the DFA construction leaves them).
class HandDFA : public ::testing::Test {
protected:
    TRE_DFAState* S(bool accepted)
    {
        states.emplace_back(std::make_unique<TRE_DFAState>(TRE_NFAStateSet{}));
        states.back()->Accepted = accepted ? 1 : 0;
        return states.back().get();
    }
    void T(TRE_DFAState* from, REChar begin, REChar end, TRE_DFAState* to)
    {
        trans.emplace_back(std::make_unique<TRE_DFATrans>());
        TRE_DFATrans* t = trans.back().get();
        t->CharBegin = begin;
        t->CharEnd = end;
        t->TransTo = to;
        TRE_DFATrans** link = &from->TransList;
        while (*link != nullptr) link = &(*link)->Next;
        *link = t;
    }
    // Both modes must give the same answers; returns the table form.
    TMatchTables Build(const TRE_DFAState* start)
    {
        TMatchTables table(start, RE_LineHeadCode, RE_LineTailCode);
        TMatchTables list(start, RE_LineHeadCode, RE_LineTailCode, 0);
        EXPECT_TRUE(table.UsesTable());
        EXPECT_FALSE(list.UsesTable());
        for (std::uint32_t b = 0; b < 256; ++b)
            EXPECT_EQ(table.CanBegin(static_cast<unsigned char>(b)),
                      list.CanBegin(static_cast<unsigned char>(b)))
                << "byte " << b;
        // Every code a text can give: a single byte, or a lead byte and its trail.
        for (TMatchTables::State s = 0; s < table.StateCount(); ++s)
            for (std::uint32_t ch = 1; ch <= RE_MaxTextCode; ++ch)
                if ((ch < 0x100 || IsDBCSLeadByte(static_cast<unsigned char>(ch >> 8))) &&
                    table.Next(s, static_cast<REChar>(ch)) !=
                        list.Next(s, static_cast<REChar>(ch))) {
                    ADD_FAILURE() << "state " << s << " code " << ch;
                    return table;
                }
        return table;
    }
    std::vector<std::unique_ptr<TRE_DFAState>> states;
    std::vector<std::unique_ptr<TRE_DFATrans>> trans;
};

// A one-code label inside a wider label of the same state: the wider one
// comes first in the sorted list and wins, for text codes and anchor codes.
TEST_F(HandDFA, FirstTransitionOfTheSortedListWins)
{
    TRE_DFAState* s0 = S(false);
    TRE_DFAState* wide = S(true);
    TRE_DFAState* caret = S(true);
    TRE_DFAState* head = S(true);
    T(s0, 0x20, 0x7E, wide);
    T(s0, '^', '^', caret);
    T(s0, 0xFFF0, RE_LineTailCode, head);
    T(s0, RE_LineHeadCode, RE_LineHeadCode, caret);
    const TMatchTables t = Build(s0);
    EXPECT_EQ(t.StateCount(), 4);  // every state is numbered, reachable or not by text
    EXPECT_EQ(t.Next(0, '^'), t.Next(0, 'a'));
    EXPECT_EQ(t.Next(0, 0x1F), TMatchTables::None);
    EXPECT_EQ(t.Next(0, 0x7F), TMatchTables::None);
    EXPECT_EQ(t.HeadNext(0), 3);  // the range 0xFFF0-0xFFFE, numbered third
    EXPECT_TRUE(t.HasTailTrans(0));
    EXPECT_EQ(TMatchCORE::NextDFAState(s0, '^'), wide);
    EXPECT_EQ(TMatchCORE::NextDFAState(s0, RE_LineHeadCode), head);
}

// A state from which nothing accepting (and no line-tail transition) can be
// reached is reported as Dead; a line-tail transition keeps a state live.
TEST_F(HandDFA, DeadStatesAreMarked)
{
    TRE_DFAState* s0 = S(false);
    TRE_DFAState* trap = S(false);
    TRE_DFAState* loop = S(false);
    TRE_DFAState* mid = S(false);
    TRE_DFAState* tail = S(false);
    TRE_DFAState* acc = S(true);
    T(s0, 'a', 'a', trap);
    T(s0, 'b', 'b', loop);
    T(s0, 'c', 'c', mid);
    T(s0, 'd', 'd', tail);
    T(loop, 'x', 'x', loop);
    T(mid, 'e', 'e', acc);
    T(tail, RE_LineTailCode, RE_LineTailCode, acc);
    const TMatchTables t = Build(s0);
    EXPECT_EQ(t.Next(0, 'a'), TMatchTables::Dead);
    EXPECT_EQ(t.Next(0, 'b'), TMatchTables::Dead);
    EXPECT_GT(t.Next(0, 'c'), 0);
    const TMatchTables::State d = t.Next(0, 'd');
    ASSERT_GT(d, 0);
    EXPECT_TRUE(t.HasTailTrans(d));
    EXPECT_EQ(t.Next(0, 'e'), TMatchTables::None);
    EXPECT_FALSE(t.CanBegin('a'));
    EXPECT_TRUE(t.CanBegin('c'));
}

// A start position can begin a match by its first byte: a lead byte when
// any character it leads with a trail byte 1 to 255 (or the lead byte alone,
// at the end) leads somewhere live. A label that reaches into a lead byte
// only at trail 0 gives it nothing (0x85, 0xE5); one over several lead bytes
// gives each whose trails it covers (0x9F, 0xE0; the bytes between them are
// no lead bytes, and no single code among them is live).
TEST_F(HandDFA, CanBeginByFirstByte)
{
    TRE_DFAState* s0 = S(false);
    TRE_DFAState* acc = S(true);
    T(s0, 0x41, 0x41, acc);
    T(s0, 0x83, 0x83, acc);
    T(s0, 0x82A0, 0x82A0, acc);
    T(s0, 0x84FF, 0x8500, acc);
    T(s0, 0x9FFF, 0xE001, acc);
    T(s0, 0xE500, 0xE500, acc);
    const TMatchTables t = Build(s0);
    for (std::uint32_t b = 0; b < 256; ++b)
        EXPECT_EQ(t.CanBegin(static_cast<unsigned char>(b)),
                  b == 0x41 || b == 0x82 || b == 0x83 || b == 0x84 || b == 0x9F || b == 0xE0)
            << "byte " << b;
    EXPECT_EQ(t.Next(0, 0x8341), TMatchTables::None);  // "ア" is not the lone byte 0x83
    EXPECT_EQ(t.Next(0, 0x83), t.Next(0, 0x41));
}

TEST(MatchCore, IsLineSeparatorFollowsTheMode)
{
    TAWKStr re;
    EXPECT_EQ(re.LineSeparator(), mcls_CRLF);
    EXPECT_TRUE(re.IsLineSeparator(13));
    EXPECT_FALSE(re.IsLineSeparator(10));
    re.SetLineSeparator(mcls_LF);
    EXPECT_TRUE(re.IsLineSeparator(10));
    EXPECT_FALSE(re.IsLineSeparator(13));
}

// Changing the separator applies to the next match without a new compile.
TEST(MatchCore, SeparatorChangeNeedsNoNewAssignment)
{
    TAWKStr re;
    re.SetRegExp("a$");
    std::int32_t pos = 0, len = 0;
    EXPECT_EQ(re.Match("xa\r\ny", pos, len), 2);
    re.SetLineSeparator(mcls_LF);
    EXPECT_EQ(re.Match("xa\r\ny", pos, len), 0);
    EXPECT_EQ(re.Match("xa\ny", pos, len), 2);
}

// The routines of the core, called directly.
TEST(MatchCore, PrimAndHeadOnTheCurrentDFA)
{
    TAWKStr re;
    re.SetRegExp("^ab|a");
    const char* text = "ab";
    const TMatchTables& t = re.CurrentTables();
    EXPECT_EQ(re.MatchPrim(text, t.Start()), text + 1);  // unanchored "a"
    EXPECT_EQ(re.MatchHead(text, t.Start()), text + 2);  // anchored "ab" is longer
    EXPECT_EQ(re.MatchPrim(text, TMatchTables::None), nullptr);
    const char *ms = nullptr, *me = nullptr;
    re.MatchScan("xab", ms, me);
    ASSERT_NE(ms, nullptr);
    EXPECT_EQ(me - ms, 1);
    re.SetRegExp("b");
    re.MatchStd("abc", ms, me);
    ASSERT_NE(ms, nullptr);
    EXPECT_EQ(me - ms, 1);
    re.MatchStd("", ms, me);
    EXPECT_EQ(ms, nullptr);
    EXPECT_EQ(me, nullptr);
}

// Texts of any bytes (NUL-free): the result lies inside the text and starts
// on a character boundary; an address sanitizer build catches any read past
// the terminator. The text is copied into a buffer of exactly its size plus
// the terminator, so a read past the end leaves the allocation.
TEST(MatchBadText, AnyBytesGiveAResultInsideTheText)
{
    const std::string patterns[] = {"",    "a",  ".",      "..",  J("あ"),   "[\\x81-\\xfc]",
                                    "x*$", "^.", "\\x83A", ".*$", "a|\\x82", "[^a]+",
                                    "^$"};
    std::mt19937 rng(7);
    TAWKStr re;
    for (const std::string& p : patterns) {
        re.SetRegExp(p);
        for (int round = 0; round < 300; ++round) {
            const std::size_t n = rng() % 12;
            auto buf = std::make_unique<char[]>(n + 1);
            for (std::size_t i = 0; i < n; ++i) {
                const unsigned v = 1 + static_cast<unsigned>(rng() % 255);
                const unsigned picks[] = {v, 0x82, 0x83, 0x41, 0x0A, 0x0D, 0xFC};
                buf[i] = static_cast<char>(picks[rng() % 7]);
            }
            buf[n] = 0;
            for (auto mode : {mcls_CRLF, mcls_LF}) {
                re.SetLineSeparator(mode);
                std::int32_t pos = 0, len = 0;
                re.Match(buf.get(), pos, len);
                ASSERT_GE(pos, 0);
                ASSERT_LE(pos + len, static_cast<int>(n) + 1);
            }
        }
    }
}

TEST(MatchBadText, TenMegabytesOfOneCharacter)
{
    std::string big;
    for (int i = 0; i < 5 * 1024 * 1024; ++i) big += "\x82\xA0";  // あ
    const std::int32_t n = static_cast<std::int32_t>(big.size());
    struct Row {
        std::string Pattern;
        std::int32_t Pos, Len;
    } rows[] = {
        {J("い"), 0, 0},      {J("あ+"), 1, n}, {J("^あ*$"), 1, n},
        {J("あ$"), n - 1, 2}, {"x", 0, 0},      {J("ああい|あ"), 1, 2},
    };
    TAWKStr re;
    for (const Row& r : rows) {
        re.SetRegExp(r.Pattern);
        std::int32_t pos = 0, len = 0;
        re.Match(big, pos, len);
        EXPECT_EQ(pos, r.Pos) << r.Pattern;
        EXPECT_EQ(len, r.Len) << r.Pattern;
    }
    // A lone lead byte at the end of it is one single-byte character.
    big += '\x82';
    re.SetRegExp("[\\x82]$");
    std::int32_t pos = 0, len = 0;
    re.Match(big, pos, len);
    EXPECT_EQ(pos, n + 1);
    EXPECT_EQ(len, 1);
}

}  // namespace
