// The component: the cache rules, the state after each kind of fault, the
// dictionary flags and the bound search routine, and a differential test of
// the whole engine against a brute-force reference matcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hex.h"
#include "pattern_gen.h"
#include "platform/encoding.h"
#include "reference_matcher.h"
#include "regexp/awk_str.h"
#include "runner_match.h"

namespace {

std::string J(const char* utf8)
{
    return Utf8ToCp932(utf8);
}

std::pair<int, int> MatchOf(const TAWKStr& re, const std::string& text)
{
    std::int32_t pos = -1, len = -1;
    const std::int32_t r = re.Match(text, pos, len);
    EXPECT_EQ(r, pos);
    return {pos, len};
}

std::string Numbered(int i)
{
    return "p" + std::to_string(i);
}

class Component : public ::testing::Test {
protected:
    void TearDown() override { re.CheckInvariants(); }
    void Assign(const std::string& p)
    {
        re.SetRegExp(p);
        re.CheckInvariants();
        EXPECT_EQ(re.ProcessedRegExp(), re.CacheText(re.CurrentIndex()));
    }
    TAWKStr re;
};

TEST_F(Component, AfterConstruction)
{
    EXPECT_EQ(re.CacheCount(), 1);
    EXPECT_EQ(re.CurrentIndex(), 0);
    EXPECT_EQ(re.CacheText(0), "");
    EXPECT_EQ(re.RegExp(), "");
    EXPECT_EQ(re.DFACacheMax(), 30);
    EXPECT_EQ(re.LHeadCode(), RE_LineHeadCode);
    EXPECT_EQ(re.LTailCode(), RE_LineTailCode);
    EXPECT_FALSE(re.UseFuzzyCharDic());
    EXPECT_FALSE(re.UseSynonymDic());
    EXPECT_EQ(re.MatchProc(), &TMatchCORE::MatchStd);
    EXPECT_EQ(re.FuzzyCharDicList().size(), 1u);
    EXPECT_EQ(MatchOf(re, "abc"), std::make_pair(1, 0));
}

TEST_F(Component, EmptyTextIsEntryZeroAndSameTextCompilesOnce)
{
    Assign("abc");
    const TRE_DFA* dfa = re.CacheDFA(1);
    Assign("");
    EXPECT_EQ(re.CurrentIndex(), 0);
    EXPECT_EQ(re.CacheCount(), 2);
    Assign("abc");
    EXPECT_EQ(re.CurrentIndex(), 1);
    EXPECT_EQ(re.CacheCount(), 2);
    EXPECT_EQ(re.CacheDFA(1), dfa);  // the same automaton, not a new compile
    EXPECT_EQ(re.FindInCache("abc"), 1);
    EXPECT_EQ(re.FindInCache("ABC"), -1);  // keys compare case-sensitively
}

// New texts go in at index 1; a hit does not move its entry.
TEST_F(Component, InsertionOrderAndHitsDoNotMove)
{
    Assign("a");
    Assign("b");
    Assign("c");
    EXPECT_EQ(re.CacheText(1), "c");
    EXPECT_EQ(re.CacheText(3), "a");
    Assign("a");
    EXPECT_EQ(re.CurrentIndex(), 3);
    EXPECT_EQ(re.CacheText(1), "c");
}

TEST_F(Component, SharedKeyAndOneTextUnderTwoSettings)
{
    Assign("a");
    re.SetUseFuzzyCharDic(true);  // assigns "a" again: a second, widened key
    EXPECT_EQ(re.CacheCount(), 3);
    const std::string widened = re.ProcessedRegExp();
    EXPECT_EQ(widened, J("(Ａ|ａ|A|a)"));
    Assign("A");  // widens to the same group: shares the entry
    EXPECT_EQ(re.CacheCount(), 3);
    EXPECT_EQ(re.ProcessedRegExp(), widened);
    EXPECT_EQ(re.RegExp(), "A");
    Assign(J("ａ"));
    EXPECT_EQ(re.CacheCount(), 3);
}

// With 29 patterns cached, a new one evicts the one inserted longest ago,
// even if it was used a moment before.
TEST_F(Component, EvictionOfTheOldestInsertion)
{
    for (int i = 1; i <= 29; ++i) Assign(Numbered(i));
    EXPECT_EQ(re.CacheCount(), 30);
    Assign(Numbered(1));  // a hit: p1 stays last
    EXPECT_EQ(re.CurrentIndex(), 29);
    Assign(Numbered(30));
    EXPECT_EQ(re.CacheCount(), 30);
    EXPECT_EQ(re.FindInCache(Numbered(1)), -1);
    EXPECT_EQ(re.FindInCache(Numbered(2)), 29);
    EXPECT_EQ(re.CurrentIndex(), 1);
    EXPECT_EQ(re.CacheText(0), "");
}

TEST_F(Component, EntryZeroIsNeverEvicted)
{
    for (int i = 1; i <= 100; ++i) Assign(Numbered(i));
    EXPECT_EQ(re.CacheCount(), 30);
    EXPECT_EQ(re.CacheText(0), "");
    EXPECT_EQ(re.CacheText(1), Numbered(100));
    EXPECT_EQ(re.CacheText(29), Numbered(72));
    Assign("");
    EXPECT_EQ(re.CurrentIndex(), 0);
}

void ExpectParserError(TAWKStr& re, const std::string& pattern, const char* message, int pos)
{
    try {
        re.SetRegExp(pattern);
        ADD_FAILURE() << "no error for " << pattern;
    } catch (const ERegExpParser& e) {
        EXPECT_EQ(e.Message(), message) << pattern;
        EXPECT_EQ(e.ErrorPos, pos) << pattern;
    }
}

// A compile fault: the new entry is gone, an entry evicted for it stays
// evicted, entry 0 is current, RegExp is empty and the search routine is
// the one of the last successful assignment.
TEST_F(Component, CompileFaultWithAFullCache)
{
    for (int i = 1; i <= 28; ++i) Assign(Numbered(i));
    Assign("^p");
    EXPECT_EQ(re.CacheCount(), 30);
    EXPECT_EQ(re.MatchProc(), &TMatchCORE::MatchAnchored);
    ExpectParserError(re, "(ab", "右(閉じ)括弧が必要です", 4);
    re.CheckInvariants();
    EXPECT_EQ(re.CacheCount(), 29);
    EXPECT_EQ(re.FindInCache(Numbered(1)), -1);
    EXPECT_EQ(re.FindInCache("(ab"), -1);
    EXPECT_EQ(re.CurrentIndex(), 0);
    EXPECT_EQ(re.RegExp(), "");
    EXPECT_EQ(re.MatchProc(), &TMatchCORE::MatchAnchored);
    EXPECT_EQ(MatchOf(re, "xyz"), std::make_pair(1, 0));
    EXPECT_EQ(MatchOf(re, ""), std::make_pair(1, 0));
}

// The pattern in use is the oldest insertion when a new one fails to
// compile: its entry is evicted for the new one, and matching goes on with
// the empty pattern, never with what the evicted entry held.
TEST_F(Component, CompileFaultEvictingThePatternInUse)
{
    for (int i = 1; i <= 29; ++i) Assign(Numbered(i));
    Assign(Numbered(1));  // a hit: the oldest insertion is current
    EXPECT_EQ(re.MatchProc(), &TMatchCORE::MatchStd);
    EXPECT_EQ(MatchOf(re, "xp1"), std::make_pair(2, 2));
    ExpectParserError(re, "(ab", "右(閉じ)括弧が必要です", 4);
    EXPECT_EQ(re.FindInCache(Numbered(1)), -1);
    EXPECT_EQ(MatchOf(re, "xp1"), std::make_pair(1, 0));
}

TEST_F(Component, CompileFaultWithRoomLeavesTheCountAsBefore)
{
    Assign("abc");
    ExpectParserError(re, "a**", "普通の文字、または左括弧\"(\"が必要です", 4);
    EXPECT_EQ(re.CacheCount(), 2);
    EXPECT_EQ(re.CurrentIndex(), 0);
    EXPECT_EQ(re.RegExp(), "");
    Assign("abc");
    EXPECT_EQ(re.CurrentIndex(), 1);
}

// A preprocessor fault (it scans only while a dictionary flag is on) leaves
// the source text, the current entry and the cache as they were.
TEST_F(Component, PreprocessorFaultChangesNothing)
{
    re.SetUseFuzzyCharDic(true);
    Assign("b");
    const std::int32_t index = re.CurrentIndex();
    const std::int32_t count = re.CacheCount();
    ExpectParserError(re, "[abc", "右ブラケット\"]\"が必要です", 5);
    EXPECT_EQ(re.RegExp(), "b");
    EXPECT_EQ(re.CurrentIndex(), index);
    EXPECT_EQ(re.CacheCount(), count);
    EXPECT_EQ(MatchOf(re, "abc"), std::make_pair(2, 1));
}

// Writing a flag assigns the source text again, also when it does not change,
// and chooses the search routine again.
TEST_F(Component, FlagsAssignTheSourceTextAgain)
{
    Assign("abc");
    EXPECT_EQ(MatchOf(re, J("ＡＢＣ")), std::make_pair(0, 0));
    re.SetUseFuzzyCharDic(true);
    EXPECT_TRUE(re.UseFuzzyCharDic());
    EXPECT_EQ(re.RegExp(), "abc");
    EXPECT_EQ(MatchOf(re, J("xＡＢＣ")), std::make_pair(2, 6));
    const std::int32_t count = re.CacheCount();
    re.SetUseFuzzyCharDic(true);
    EXPECT_EQ(re.CacheCount(), count);
    Assign("^a");
    re.SetUseFuzzyCharDic(false);
    EXPECT_EQ(re.MatchProc(), &TMatchCORE::MatchAnchored);
    Assign("a");
    EXPECT_EQ(re.MatchProc(), &TMatchCORE::MatchStd);
    Assign("a$");
    EXPECT_EQ(re.MatchProc(), &TMatchCORE::MatchAnchored);
}

// A flag write whose assignment fails raises like the assignment itself; a
// fault found by the preprocessor leaves the pattern and the cache as they
// were (the flag itself is set before the assignment). A synonym item with a
// lone lead byte cannot be quoted, so this pass fails where the plain
// pattern is fine.
TEST_F(Component, FlagWriteRaisesLikeAnAssignment)
{
    const TREDictionary broken = {{"cat", "\x82"}};
    re.SynonymDicList().push_back(&broken);
    Assign("cat");
    const std::int32_t count = re.CacheCount();
    try {
        re.SetUseSynonymDic(true);
        ADD_FAILURE() << "no error";
    } catch (const ERegExpParser& e) {
        EXPECT_EQ(e.Message(), "不正な２バイト文字コードです。");
    }
    EXPECT_TRUE(re.UseSynonymDic());
    EXPECT_EQ(re.RegExp(), "cat");
    EXPECT_EQ(re.CacheCount(), count);
    EXPECT_EQ(re.ProcessedRegExp(), "cat");
}

// The key of a text assigned again is remembered only under the same flags
// and only while the built-in dictionary alone is in force: a dictionary of
// the caller may change between two assignments of one text.
TEST_F(Component, AssigningAgainGivesTheKeyOfTheFlagsAndDictionariesInForce)
{
    re.SetUseFuzzyCharDic(true);
    Assign("a");
    EXPECT_EQ(re.ProcessedRegExp(), J("(Ａ|ａ|A|a)"));
    re.SetUseFuzzyCharDic(false);
    EXPECT_EQ(re.ProcessedRegExp(), "a");
    re.SetUseFuzzyCharDic(true);
    EXPECT_EQ(re.ProcessedRegExp(), J("(Ａ|ａ|A|a)"));

    TREDictionary synonyms = {{"a", "b"}};
    re.SynonymDicList().push_back(&synonyms);
    re.SetUseFuzzyCharDic(false);
    re.SetUseSynonymDic(true);
    EXPECT_EQ(re.ProcessedRegExp(), "(a|b)");
    synonyms[0][1] = "c";
    Assign("a");
    EXPECT_EQ(re.ProcessedRegExp(), "(a|c)");
    re.SynonymDicList().clear();
    Assign("a");
    EXPECT_EQ(re.ProcessedRegExp(), "a");
}

TEST_F(Component, SynonymDictionaryComesFirst)
{
    const TREDictionary synonyms = {{"cat", "dog"}};
    re.SynonymDicList().push_back(&synonyms);
    Assign("cat");
    EXPECT_EQ(MatchOf(re, "hotdog"), std::make_pair(0, 0));
    re.SetUseSynonymDic(true);
    EXPECT_TRUE(re.UseSynonymDic());
    EXPECT_EQ(MatchOf(re, "hotdog"), std::make_pair(4, 3));
    re.SetUseFuzzyCharDic(true);  // widens the synonyms' letters as well
    EXPECT_EQ(MatchOf(re, J("ＤＯＧ")), std::make_pair(1, 6));
}

TEST_F(Component, FuzzyExamplesOfTheWindow)
{
    re.SetUseFuzzyCharDic(true);
    struct Row {
        const char* Pattern;
        const char* Text;
        int Pos, Len;
    } rows[] = {
        {"ｶﾞｲﾄﾞ", "旅行ガイド", 5, 6},
        {"abc", "ＡＢＣ", 1, 6},
        {"a.c", "abc", 1, 3},
        {"がいど", "ｶﾞｲﾄﾞ本", 1, 5},
        {"パーティー", "ﾊﾟｰﾃｨｰ", 1, 6},
        {"パーティー", "xﾊﾟﾃｨ", 2, 4},  // the long-vowel mark may be absent
        {"x*", "anything", 1, 0},
    };
    for (const Row& r : rows) {
        Assign(J(r.Pattern));
        EXPECT_EQ(MatchOf(re, J(r.Text)), std::make_pair(r.Pos, r.Len)) << r.Pattern;
    }
}

// --- Differential test ------------------------------------------------------
// Random small patterns over a few characters (one of them double-byte with a
// trail byte in the ASCII range) against random texts: the component's
// result must equal the brute-force reference, and so must a search sent to
// the reverse pass after its first run. Anchors are left out; their
// line-end rules are covered by the match table.

TEST(Differential, ComponentEqualsReferenceMatcher)
{
    TPatternGen gen(20261220, {{"a", "b", "A", "\x83\x41", "\x82\xA0", ".", "[ab]", "[^a]", "[a-b]",
                                "[\x82\xA0-\x83\x41]", "\\.", "()", "[^\x83\x41]"},
                               {"a", "b", "A", "\x83\x41", "\x82\xA0", "\n", "x", "\x83"}});
    TAWKStr re;
    for (int i = 0; i < 3000; ++i) {
        const std::string pattern = gen.Pattern(1 + i % 4);
        re.SetRegExp(pattern);
        for (int k = 0; k < 25; ++k) {
            const std::string text = gen.Text();
            const auto want = ReferenceMatch(pattern, text);
            std::int32_t pos = 0, len = 0;
            re.Match(text, pos, len);
            const std::pair<int, int> got{pos, len};
            const std::pair<int, int> expected = want ? *want : std::make_pair(0, 0);
            ASSERT_EQ(got, expected) << "pattern " << Hex(pattern) << "text " << Hex(text);
            ASSERT_EQ(PathsThatDisagree(re, text, expected), "")
                << "pattern " << Hex(pattern) << "text " << Hex(text);
        }
    }
}

// Any byte string as a pattern gives an ERegExpParser or a compiled pattern,
// and the component stays whole either way.
TEST(BadPattern, AnyBytesRaiseOnlyPatternErrors)
{
    TGenAlphabet bytes;
    for (char b : std::string("()[]^$|*+?.\\-x0\x82\xA0\xFC\0\n", 20))
        bytes.Atoms.emplace_back(1, b);
    TPatternGen gen(3, bytes);
    TAWKStr re;
    int errors = 0, compiled = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string p = gen.Tokens(7);
        try {
            re.SetUseFuzzyCharDic(i % 2 == 0);
            re.SetRegExp(p);
            ++compiled;
            std::int32_t pos = 0, len = 0;
            re.Match("x(0)\n\x82\xA0", pos, len);
            EXPECT_LE(pos + len, 8) << Hex(p);
        } catch (const ERegExpParser&) {
            ++errors;
        }
        re.CheckInvariants();
    }
    EXPECT_GT(errors, 0);
    EXPECT_GT(compiled, 0);
}

}  // namespace
