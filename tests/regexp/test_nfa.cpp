// NFA construction: the transition lists of the worked examples, the anchor
// rule by state numbers, operands that match nothing, and the mends (size
// bounds with the complexity message, no recursion over long patterns).
#include <gtest/gtest.h>

#include <string>

#include "hex.h"
#include "regexp/bounds.h"
#include "regexp/messages.h"
#include "regexp/nfa.h"
#include "structure_dump.h"

namespace {

struct Built {
    explicit Built(const std::string& Pattern)
        : Parser(Pattern), NFA((Parser.Run(), Parser), RE_LineHeadCode, RE_LineTailCode)
    {
        NFA.Run();
    }
    TREParser Parser;
    TRE_NFA NFA;
};

struct NFACase {
    const char* Pattern;
    const char* Lists;  // DumpNFA: each state's list, newest first
    bool HasLHead;
    bool HasLTail;
};

void PrintTo(const NFACase& c, std::ostream* os)
{
    *os << "pattern " << HexBrief(c.Pattern);
}

class NFAShape : public testing::TestWithParam<NFACase> {};

TEST_P(NFAShape, LaysTheTransitionsInOrder)
{
    const NFACase& c = GetParam();
    Built b(c.Pattern);
    EXPECT_EQ(DumpNFA(b.NFA), c.Lists) << "pattern " << c.Pattern;
    EXPECT_EQ(b.NFA.HasLHead(), c.HasLHead) << "pattern " << c.Pattern;
    EXPECT_EQ(b.NFA.HasLTail(), c.HasLTail) << "pattern " << c.Pattern;
    EXPECT_EQ(CheckNFA(b.NFA), "") << "pattern " << c.Pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NFAShape,
    testing::Values(NFACase{"", "0: e->1; 1:", false, false},
                    NFACase{"a", "0: 61->1; 1:", false, false},
                    NFACase{"ab*|c", "0: 63->1 61->2; 1:; 2: e->3; 3: e->1 62->4; 4: e->3", false,
                            false},
                    NFACase{"a+", "0: 61->2; 1:; 2: e->3; 3: e->1 61->4; 4: e->3", false, false},
                    NFACase{"a?", "0: e->1 61->1; 1:", false, false},
                    NFACase{"a|a", "0: 61->1 61->1; 1:", false, false},
                    NFACase{"[abc]", "0: 63->1 62->1 61->1; 1:", false, false},
                    NFACase{"[a-c]", "0: 61-63->1; 1:", false, false},
                    // anchors: "^" from the entry state, "$" into the exit state
                    NFACase{"^a$", "0: fffd->3; 1:; 2: fffe->1; 3: 61->2", true, true},
                    NFACase{"a^b", "0: 61->3; 1:; 2: 62->1; 3: 5e->2", false, false},
                    NFACase{"^*", "0: e->2; 1:; 2: e->1 5e->3; 3: e->2", false, false},
                    NFACase{"$a", "0: 24->2; 1:; 2: 61->1", false, false},
                    NFACase{"a$|b", "0: 62->1 61->2; 1:; 2: fffe->1", false, true},
                    NFACase{"^a|b", "0: 62->1 fffd->2; 1:; 2: 61->1", true, false},
                    NFACase{"(^a|b)", "0: 62->1 fffd->2; 1:; 2: 61->1", true, false},
                    NFACase{"a$?", "0: 61->2; 1:; 2: e->1 fffe->1", false, true},
                    // codes no text holds (the anchors' among them) are no
                    // characters: they lay nothing, and a range is cut there
                    NFACase{"\\xFFFD", "0:; 1:", false, false},
                    NFACase{"^\\xFFFE", "0: fffd->2; 1:; 2:", true, false},
                    // an operand that matches nothing lays nothing
                    NFACase{"[^\\x01-\\xFCFC]", "0:; 1:", false, false},
                    NFACase{"a[^\\x01-\\xFCFC]", "0: 61->2; 1:; 2:", false, false},
                    NFACase{"[^\\x01-\\xFCFC]*", "0: e->2; 1:; 2: e->1; 3: e->2", false, false},
                    NFACase{"\\xFFFF", "0:; 1:", false, false},
                    NFACase{"x[\\xFF00-\\xFFFF]", "0: 78->2; 1:; 2:", false, false},
                    NFACase{"[\\xFC00-\\xFFFF]", "0: fc00-fcff->1; 1:", false, false}),
    [](const auto& p) { return CaseName(p.index, p.param.Pattern); });

TEST(NFAGuard, AnUnknownNodeKindIsAnInternalFault)
{
    Built b("");
    TREParseTree tree;
    TRE_Node* bad = tree.MakeInternalNode(static_cast<TREOperation>(7), nullptr, nullptr);
    try {
        b.NFA.GenerateStateList(bad, 0, 1);
        FAIL() << "no exception";
    } catch (const ERegExpParser&) {
        FAIL() << "must be the base exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "This cannot happen in TRE_NFA.GenerateStateList");
    }
}

TEST(NFALong, LongLiteralPatternsAreLaidWithoutRecursion)
{
    Built b(std::string(100000, 'a'));
    EXPECT_EQ(b.NFA.StateList().size(), 100001u);
    EXPECT_EQ(b.NFA.TransitionCount(), 100000);
    EXPECT_EQ(CheckNFA(b.NFA), "");
}

TEST(NFALong, DeepGroupsAreOneTransition)
{
    Built b(std::string(100000, '(') + "a" + std::string(100000, ')'));
    EXPECT_EQ(DumpNFA(b.NFA), "0: 61->1; 1:");
}

TEST(NFABound, NestedPlusRaisesTheComplexityMessage)
{
    // Each "+" doubles its operand's fragment: 24 levels is 2^24 copies.
    std::string pattern = "a";
    for (int i = 0; i < 24; ++i) pattern = "(" + pattern + ")+";
    TREParser parser(pattern);
    parser.Run();
    TRE_NFA nfa(parser, RE_LineHeadCode, RE_LineTailCode);
    try {
        nfa.Run();
        FAIL() << "no error";
    } catch (const ERegExpParser& e) {
        EXPECT_EQ(e.Message(), RE_MsgTooComplex);
        EXPECT_EQ(e.ErrorPos, static_cast<int>(pattern.size()) + 1);
    }
    EXPECT_LE(static_cast<std::int64_t>(nfa.StateList().size()), RE_MaxNFAStates);
    EXPECT_LE(nfa.TransitionCount(), RE_MaxNFATransitions);
}

TEST(NFABound, ASmallTreeGetsASmallShareOfTheWork)
{
    // 67 bytes of nested "+": a tree of a few dozen nodes whose walk
    // doubles 22 times. It is stopped at its tree's share of the work (each
    // node generated lays at most two transitions), far below the fixed
    // bounds that a long pattern may use.
    std::string pattern = "a";
    for (int i = 0; i < 22; ++i) pattern = "(" + pattern + "+)";
    ASSERT_EQ(pattern.size(), 67u);
    TREParser parser(pattern);
    parser.Run();
    const TREParseTree& tree = parser.ParseTree();
    const auto nodes = static_cast<std::int64_t>(tree.NodeList().size() + tree.LeafList().size());
    TRE_NFA nfa(parser, RE_LineHeadCode, RE_LineTailCode);
    EXPECT_THROW(nfa.Run(), ERegExpParser);
    EXPECT_LE(nfa.TransitionCount(), 2 * (RE_NFAWorkBase + RE_NFAWorkPerNode * nodes));
    EXPECT_LT(nfa.TransitionCount() * 10, RE_MaxNFATransitions);
}

TEST(NFABound, WorkThatLaysNothingIsBoundedToo)
{
    // Unions of classes that match nothing lay no transitions, yet every
    // "+" doubles the walk over them.
    std::string none;
    for (int i = 0; i < 200; ++i) none += std::string(i == 0 ? "" : "|") + "[^\\x01-\\xFCFC]";
    std::string pattern = "(" + none + ")";
    for (int i = 0; i < 20; ++i) pattern = "(" + pattern + ")+";
    Built* built = nullptr;
    try {
        built = new Built(pattern);
    } catch (const ERegExpParser& e) {
        EXPECT_EQ(e.Message(), RE_MsgTooComplex);
    }
    EXPECT_EQ(built, nullptr);
    delete built;
}

TEST(NFABound, SmallPatternsStayFarBelowTheBounds)
{
    Built b("((a|b)+c?)+[x-z]*");
    EXPECT_LT(b.NFA.TransitionCount(), 100);
    EXPECT_EQ(CheckNFA(b.NFA), "");
}

}  // namespace
