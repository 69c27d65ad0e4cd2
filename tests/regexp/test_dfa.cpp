// DFA construction: the shapes of the worked examples (state numbering,
// sorted lists, anchors), the invariants after every build, and the mends
// (size bounds with the complexity message and nothing leaked; real fuzzy
// queries far below the bounds; long literal patterns still compile).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hex.h"
#include "naive_dfa.h"
#include "pattern_gen.h"
#include "platform/encoding.h"
#include "regexp/bounds.h"
#include "regexp/dfa.h"
#include "regexp/fuzzy_dic.h"
#include "regexp/preprocessor.h"
#include "structure_dump.h"

namespace {

// The compile pipeline's middle: parser, NFA, DFA, in this order.
struct Compiled {
    explicit Compiled(const std::string& Pattern)
        : Parser(Pattern),
          NFA((Parser.Run(), Parser), RE_LineHeadCode, RE_LineTailCode),
          DFA((NFA.Run(), NFA))
    {
        DFA.Build();
    }
    TREParser Parser;
    TRE_NFA NFA;
    TRE_DFA DFA;
};

struct DFACase {
    const char* Pattern;
    const char* Shape;  // DumpDFA
    bool HasLHead;
    bool HasLTail;
};

void PrintTo(const DFACase& c, std::ostream* os)
{
    *os << "pattern " << HexBrief(c.Pattern);
}

class DFAShape : public testing::TestWithParam<DFACase> {};

TEST_P(DFAShape, BuildsTheStatesInOrder)
{
    const DFACase& c = GetParam();
    Compiled d(c.Pattern);
    EXPECT_EQ(DumpDFA(d.DFA), c.Shape) << "pattern " << c.Pattern;
    EXPECT_EQ(d.DFA.HasLHead(), c.HasLHead) << "pattern " << c.Pattern;
    EXPECT_EQ(d.DFA.HasLTail(), c.HasLTail) << "pattern " << c.Pattern;
    EXPECT_EQ(CheckDFA(d.DFA, &d.NFA), "") << "pattern " << c.Pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DFAShape,
    testing::Values(
        DFACase{"", "S0*", false, false},
        DFACase{"abc", "S0 61->S1; S1 62->S2; S2 63->S3; S3*", false, false},
        DFACase{"a|b", "S0 61->S1 62->S1; S1*", false, false},
        DFACase{"a*", "S0* 61->S1; S1* 61->S1", false, false},
        DFACase{"[a-c]x|bx", "S0 61->S1 62->S2 63->S1; S1 78->S3; S2 78->S3; S3*", false, false},
        DFACase{"(a|b)*c", "S0 61->S1 62->S1 63->S2; S1 61->S1 62->S1 63->S2; S2*", false, false},
        DFACase{"^a", "S0 fffd->S1; S1 61->S2; S2*", true, false},
        DFACase{"a$", "S0 61->S1; S1 fffe->S2; S2*", false, true},
        // labels that overlap without being equal (a literal "^" against a
        // range): two transitions, kept in construction order by the stable sort
        DFACase{"0(^|[\\^-z])", "S0 30->S1; S1 5e-7a->S2 5e->S2; S2*", false, false},
        // a pattern that matches nothing: one state, no transitions
        DFACase{"[^\\x01-\\xFCFC]", "S0", false, false}, DFACase{"\\xFFFF", "S0", false, false}),
    [](const auto& p) { return CaseName(p.index, p.param.Pattern); });

TEST(DFAOrder, EveryListIsSortedByItsFirstCode)
{
    // Moves are made in NFA order, which is far from sorted here.
    Compiled d("(z|y|x|[a-c]|\\x82\\xA0|.)+q");
    EXPECT_EQ(CheckDFA(d.DFA, &d.NFA), "");
    for (const TRE_DFAState* s : d.DFA.StateList()) {
        for (const TRE_DFATrans* t = s->TransList; t != nullptr && t->Next != nullptr; t = t->Next)
            EXPECT_LE(t->CharBegin, t->Next->CharBegin);
    }
}

TEST(DFAOrder, TheDFAOutlivesItsNFAAndParser)
{
    std::unique_ptr<TRE_DFA> dfa;
    {
        TREParser parser("ab|ac");
        parser.Run();
        TRE_NFA nfa(parser, RE_LineHeadCode, RE_LineTailCode);
        nfa.Run();
        dfa = std::make_unique<TRE_DFA>(nfa);
        dfa->Build();
    }
    EXPECT_EQ(DumpDFA(*dfa), "S0 61->S1; S1 62->S2 63->S2; S2*");
    EXPECT_EQ(CheckDFA(*dfa, nullptr), "");
}

// Builds the DFA of `pattern`, expects the complexity error from Build and
// hands the half-built DFA and the error to `check`.
template <class Check>
void ExpectTooComplexDFA(const std::string& pattern, Check check)
{
    TREParser parser(pattern);
    parser.Run();
    TRE_NFA nfa(parser, RE_LineHeadCode, RE_LineTailCode);
    nfa.Run();
    TRE_DFA dfa(nfa);
    try {
        dfa.Build();
        ADD_FAILURE() << "no error";
    } catch (const ERegExpParser& e) {
        EXPECT_EQ(e.Message(), "正規表現が複雑すぎます");
        check(dfa, e);
    }
}

TEST(DFABound, ExponentialSubsetsRaiseTheComplexityMessage)
{
    // The last 20 characters must be remembered: 2^21 subsets.
    std::string pattern = "(a|b)*a";
    for (int i = 0; i < 20; ++i) pattern += "(a|b)";
    ExpectTooComplexDFA(pattern, [&](const TRE_DFA& dfa, const ERegExpParser& e) {
        EXPECT_EQ(e.ErrorPos, static_cast<int>(pattern.size()) + 1);
        // The half-built DFA is freed by its destructor (the sanitizer build
        // shows a leak otherwise) and stayed within the bounds.
        EXPECT_LE(static_cast<std::int64_t>(dfa.StateList().size()), RE_MaxDFAStates);
    });
}

TEST(DFABound, ReadingTooManyTransitionsRaisesTheComplexityMessage)
{
    // Found by fuzz_compile: a closure followed by some thirty "." over a
    // few ranges; its subsets are many and each reads hundreds of NFA
    // transitions. The work bound stops it in a fraction of a second.
    const std::string pattern(
        "\x27\xa1\xf2\x2b\x03\x30\x2e\x2e\x2e\x2e\x2e\xbb\x2e\x2e\x2e\x2e"
        "\x2e\x2e\x2a\x2e\x2e\x16\x16\x16\x2e\x2e\x2e\x2e\x2e\x2e\x2e\x2e"
        "\x2e\x2e\x2e\x2e\x2e\x2e\x2e\x2e\x2e\x0e\x2e\x2e\x2e\x2e\x2e\x2e"
        "\x2e\x2e\x2e\x2e\x2e\x2e\x2e\x2e\x2e\x60\x00\x00\x5c",
        61);
    ExpectTooComplexDFA(pattern, [](const TRE_DFA& dfa, const ERegExpParser&) {
        EXPECT_LT(static_cast<std::int64_t>(dfa.StateList().size()), RE_MaxDFAStates);
        EXPECT_LT(dfa.TransitionCount(), RE_MaxDFATransitions);
    });
}

TEST(DFABound, ShortPatternsAreRefusedAtTheirNFAsShareOfTheWork)
{
    // Each would pass the state bound: after a closure, the last characters
    // must be remembered. A small NFA's share of the work stops them at a
    // fraction of the states (and of the time) the fixed bounds allow.
    std::string ab = "(a|b)*a";
    for (int i = 0; i < 18; ++i) ab += "(a|b)";
    const std::string patterns[] = {".*a" + std::string(20, '.'), ab,
                                    "(.*[a-z])+" + std::string(16, '.')};
    for (const std::string& pattern : patterns)
        ExpectTooComplexDFA(pattern, [&](const TRE_DFA& dfa, const ERegExpParser&) {
            EXPECT_LT(static_cast<std::int64_t>(dfa.StateList().size()) * 3, RE_MaxDFAStates)
                << pattern;
        });
}

TEST(DFALong, A65540CharacterLiteralPatternCompiles)
{
    const std::string pattern(65540, 'a');
    Compiled d(pattern);
    ASSERT_EQ(d.DFA.StateList().size(), 65541u);
    EXPECT_EQ(d.DFA.StateList().back()->Accepted, 1);
    EXPECT_EQ(d.DFA.TransitionCount(), 65540);
}

TEST(DFALong, A100000CharacterFuzzyPatternCompilesOrRaisesInBoundedTime)
{
    TREPreProcessor pre;
    pre.FuzzyCharDicList().push_back(&FuzzyCharDic());
    pre.SetUseFuzzyCharDic(true);
    std::string text;
    while (text.size() < 100000) text += Utf8ToCp932("かな");
    pre.SetTargetRegExp(text);
    pre.Run();
    try {
        Compiled d(pre.ProcessedRegExp());
        EXPECT_EQ(CheckDFA(d.DFA, &d.NFA), "");
    } catch (const ERegExpParser& e) {
        EXPECT_EQ(e.Message(), "正規表現が複雑すぎます");
    }
}

// Typical fuzzy queries, as the window's fuzzy search compiles them.
struct FuzzyQuery {
    const char* Name;  // in romaji, for the test's name
    const char* Utf8;
};

void PrintTo(const FuzzyQuery& q, std::ostream* os)
{
    *os << q.Utf8;
}

class DFAFuzzy : public testing::TestWithParam<FuzzyQuery> {};

TEST_P(DFAFuzzy, RealQueriesStayFarBelowTheBounds)
{
    TREPreProcessor pre;
    pre.FuzzyCharDicList().push_back(&FuzzyCharDic());
    pre.SetUseFuzzyCharDic(true);
    pre.SetTargetRegExp(Utf8ToCp932(GetParam().Utf8));
    pre.Run();
    Compiled d(pre.ProcessedRegExp());
    EXPECT_EQ(CheckDFA(d.DFA, &d.NFA), "");
    EXPECT_LT(static_cast<std::int64_t>(d.DFA.StateList().size()) * 100, RE_MaxDFAStates);
    EXPECT_LT(d.DFA.TransitionCount() * 100, RE_MaxDFATransitions);
    EXPECT_LT(d.NFA.TransitionCount() * 100, RE_MaxNFATransitions);
}

INSTANTIATE_TEST_SUITE_P(Queries, DFAFuzzy,
                         testing::Values(FuzzyQuery{"tokyoto_chiyodaku", "とうきょうとちよだく"},
                                         FuzzyQuery{"vaiorin_kyoushitsu", "ヴァイオリン教室"},
                                         FuzzyQuery{"gakkou_no_shukudai", "ｶﾞｯｺｳ ﾉ ｼｭｸﾀﾞｲ"},
                                         FuzzyQuery{"Abc_123_4", "Ａｂｃ－１２３ー４"},
                                         FuzzyQuery{"denwabangou", "でんわばんごう"},
                                         FuzzyQuery{"1choume_2banchi_3gou", "1丁目2番地3号"},
                                         FuzzyQuery{"kyakkya_any_gagigu", "きゃっきゃ.*がぎぐ"},
                                         FuzzyQuery{"a_n_plus_desu", "[あ-ん]+ー?です"}),
                         [](const auto& p) { return CaseName(p.index, p.param.Name); });

}  // namespace

namespace {

// Random small patterns over a few atoms and operators, in any order: the
// indexed construction must give exactly the states, numbers and lists of
// the plain one.
TEST(DFADifferential, IndexedConstructionEqualsThePlainOne)
{
    TPatternGen gen(20240611, {{"a", "b", "c", ".", "[a-c]", "[^b]", "[b-z]", "^", "$",
                                "\\x82\\xA0", "(", ")", "|", "*", "+", "?", "(a|b)"},
                               {}});
    int compiled = 0;
    for (int k = 0; k < 3000; ++k) {
        const std::string pattern = gen.Tokens(9);
        TREParser parser(pattern);
        try {
            parser.Run();
        } catch (const ERegExpParser&) {
            continue;
        }
        TRE_NFA nfa(parser, RE_LineHeadCode, RE_LineTailCode);
        nfa.Run();
        ASSERT_EQ(CheckNFA(nfa), "") << pattern;
        TRE_DFA dfa(nfa);
        dfa.Build();
        ASSERT_EQ(DumpDFA(dfa), NaiveDFADump(nfa)) << pattern;
        ASSERT_EQ(CheckDFA(dfa, &nfa), "") << pattern;
        ++compiled;
    }
    EXPECT_GT(compiled, 1000);  // the generator must reach the construction
}

}  // namespace
