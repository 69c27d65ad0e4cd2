// The parse tree and parser: tree shapes, leaf interning and splitting,
// negated classes, every syntax error with its position, and the mends
// (deep nesting without recursion, the work bound).
#include <gtest/gtest.h>

#include <string>

#include "hex.h"
#include "regexp/bounds.h"
#include "regexp/parser.h"
#include "structure_dump.h"

namespace {

struct Parsed {
    explicit Parsed(const std::string& Pattern) : Parser(Pattern) { Parser.Run(); }
    const TREParseTree& Tree() const { return Parser.ParseTree(); }
    std::string Head() const { return DumpNode(Tree().HeadNode()); }
    TREParser Parser;
};

struct ShapeCase {
    const char* Pattern;
    const char* Tree;
    const char* Leaves;
};

void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << "pattern " << HexBrief(c.Pattern);
}

class ParserShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(ParserShape, BuildsTheTreeAndLeafList)
{
    const ShapeCase& c = GetParam();
    Parsed p(c.Pattern);
    EXPECT_EQ(p.Head(), c.Tree) << "pattern " << c.Pattern;
    EXPECT_EQ(DumpLeafList(p.Tree()), c.Leaves) << "pattern " << c.Pattern;
    EXPECT_EQ(CheckTree(p.Tree()), "") << "pattern " << c.Pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParserShape,
    testing::Values(
        // empty pattern, empty groups and alternatives
        ShapeCase{"", "emp", ""}, ShapeCase{"()", "emp", ""},
        ShapeCase{"a|", "uni{chr{61},emp}", "61"}, ShapeCase{"|", "uni{emp,emp}", ""},
        // precedence; two-operand nodes lean left
        ShapeCase{"ab|c", "uni{cat{chr{61},chr{62}},chr{63}}", "61 62 63"},
        ShapeCase{"a|bc*", "uni{chr{61},cat{chr{62},star{chr{63}}}}", "61 62 63"},
        ShapeCase{"a|b|c", "uni{uni{chr{61},chr{62}},chr{63}}", "61 62 63"},
        ShapeCase{"abc", "cat{cat{chr{61},chr{62}},chr{63}}", "61 62 63"},
        ShapeCase{"(a|b)*c", "cat{star{uni{chr{61},chr{62}}},chr{63}}", "61 62 63"},
        ShapeCase{"((a))", "chr{61}", "61"}, ShapeCase{"a+", "cat{chr{61},star{chr{61}}}", "61"},
        ShapeCase{"a?", "uni{chr{61},emp}", "61"},
        ShapeCase{"(ab)+", "cat{cat{chr{61},chr{62}},star{cat{chr{61},chr{62}}}}", "61 62"},
        // double-byte characters are one code
        ShapeCase{"\x82\xA0\x82\xA2", "cat{chr{82a0},chr{82a2}}", "82a0 82a2"},
        // anchors are nodes of their own; escaped they are characters
        ShapeCase{"^a$", "cat{cat{hd{5e},chr{61}},tl{24}}", "61"},
        ShapeCase{"a^b", "cat{cat{chr{61},hd{5e}},chr{62}}", "61 62"},
        ShapeCase{"\\^\\$", "cat{chr{5e},chr{24}}", "5e 24"},
        // "." is three shared ranges
        ShapeCase{".", "uni{uni{chr{1-9},chr{b-c}},chr{e-fcfc}}", "b-c 1-9 e-fcfc"},
        ShapeCase{
            "..",
            "cat{uni{uni{chr{1-9},chr{b-c}},chr{e-fcfc}},uni{uni{chr{1-9},chr{b-c}},chr{e-fcfc}}}",
            "b-c 1-9 e-fcfc"},
        // classes: left-deep unions, split leaves keep their identity
        ShapeCase{"[abc]", "uni{uni{chr{61},chr{62}},chr{63}}", "61 62 63"},
        ShapeCase{"[a-cb]", "uni{uni{uni{chr{61},chr{62}},chr{63}},chr{62}}", "62 61 63"},
        ShapeCase{"[\\0-a\\0]", "uni{uni{chr{0},chr{1-61}},chr{0}}", "0 1-61"},
        ShapeCase{"[a-cb-d]", "uni{uni{chr{61},chr{62-63}},uni{chr{62-63},chr{64}}}",
                  "61 62-63 64"},
        ShapeCase{"[a-cc]", "uni{uni{chr{61-62},chr{63}},chr{63}}", "63 61-62"},
        ShapeCase{"[aa-c]", "uni{chr{61},uni{chr{61},chr{62-63}}}", "61 62-63"},
        ShapeCase{"[a-ca]", "uni{uni{chr{61},chr{62-63}},chr{61}}", "61 62-63"},
        ShapeCase{
            ".a",
            "cat{uni{uni{chr{1-9},chr{b-c}},uni{uni{chr{e-60},chr{61}},chr{62-fcfc}}},chr{61}}",
            "b-c 1-9 61 e-60 62-fcfc"},
        // inside a class "^", "(", "|", "*", "." and "$" are members
        ShapeCase{"[(^$]", "uni{uni{chr{28},chr{5e}},chr{24}}", "28 5e 24"},
        // negated classes: what "." covers minus the members, in span order
        ShapeCase{"[^a]", "uni{uni{uni{chr{b-c},chr{1-9}},chr{e-60}},chr{62-fcfc}}",
                  "b-c 1-9 e-60 62-fcfc"},
        ShapeCase{"[^acb]", "uni{uni{uni{chr{b-c},chr{1-9}},chr{e-60}},chr{64-fcfc}}",
                  "b-c 1-9 e-60 64-fcfc"},
        ShapeCase{"[^\\x01-\\x09]", "uni{chr{b-c},chr{e-fcfc}}", "b-c e-fcfc"},
        ShapeCase{"[^\\0-a]", "chr{62-fcfc}", "62-fcfc"},
        ShapeCase{"[^\\n\\r]", "uni{uni{chr{b-c},chr{1-9}},chr{e-fcfc}}", "b-c 1-9 e-fcfc"},
        // a negated class that leaves nothing matches nothing: a nil operand
        ShapeCase{"[^\\x01-\\xFCFC]", "none", ""},
        ShapeCase{"a[^\\x01-\\xFCFC]|b", "uni{cat{chr{61},none},chr{62}}", "61 62"},
        ShapeCase{"[^\\x01-\\xFCFC]*", "star{none}", ""}),
    [](const auto& p) { return CaseName(p.index, p.param.Pattern); });

TEST(ParserLeaves, ARepeatedCharacterIsOneLeaf)
{
    Parsed p("aa");
    const TRE_Node* head = p.Tree().HeadNode();
    ASSERT_EQ(head->Op, reop_Concat);
    EXPECT_EQ(head->Left, head->Right);
    ASSERT_EQ(p.Tree().LeafList().size(), 1u);
    EXPECT_EQ(p.Tree().LeafList()[0], head->Left);
}

TEST(ParserLeaves, PlusSharesItsOperand)
{
    Parsed p("(ab)+");
    const TRE_Node* head = p.Tree().HeadNode();
    ASSERT_EQ(head->Right->Op, reop_Closure);
    EXPECT_EQ(head->Left, head->Right->Left);
}

TEST(ParserLeaves, ASplitLeafStaysTheNodeItsParentsReferTo)
{
    // «[a-cb]»: the a-c leaf record is now the union; the head refers to it.
    Parsed p("[a-cb]");
    const TRE_Node* split = p.Tree().HeadNode()->Left;
    EXPECT_EQ(split->Op, reop_Union);
    EXPECT_EQ(DumpNode(split), "uni{uni{chr{61},chr{62}},chr{63}}");
    EXPECT_EQ(split->Left->Right, p.Tree().HeadNode()->Right);  // the one b leaf
    // The converted leaf moved from the leaf list to the node list.
    bool inNodeList = false;
    for (const TRE_Node* n : p.Tree().NodeList()) inNodeList = inNodeList || n == split;
    EXPECT_TRUE(inNodeList);
}

TEST(ParserLeaves, ConvertToUnionRefusesAMissingOperand)
{
    TREParseTree tree;
    TRE_Node* leaf = tree.MakeLeaf('a', 'c');
    try {
        tree.ConvertToUnion(leaf, tree.MakeLeaf('a', 'a'), nullptr);
        FAIL() << "no exception";
    } catch (const ERegExpParser&) {
        FAIL() << "must be the base exception, not a pattern error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TREParseTree : 致命的エラー");
    }
}

// The parser's messages with their positions: tests/regexp/test_messages.cpp.

TEST(ParserError, ANegatedClassFreesItsTemporaryTreesOnAFault)
{
    // The sanitizer build shows a leak if the member tree survives.
    TREParser parser("[^ab");
    EXPECT_THROW(parser.Run(), ERegExpParser);
    TREParser again("x[^a-z\\");
    EXPECT_THROW(again.Run(), ERegExpParser);
}

TEST(ParserDepth, DeeplyNestedGroupsParseWithoutRecursion)
{
    const std::string pattern = std::string(100000, '(') + "a" + std::string(100000, ')') + "*";
    Parsed p(pattern);
    EXPECT_EQ(p.Head(), "star{chr{61}}");
}

TEST(ParserDepth, LongLiteralPatternsStayLinear)
{
    // 65,540 distinct-enough literal characters: one leaf per code and a
    // left-leaning chain of concatenations.
    std::string pattern;
    for (int i = 0; i < 65540; ++i) pattern += static_cast<char>('a' + i % 26);
    Parsed p(pattern);
    EXPECT_EQ(p.Tree().LeafList().size(), 26u);
    EXPECT_EQ(p.Tree().NodeList().size(), 65539u);
}

TEST(ParserBound, LeafWorkIsBoundedWithTheComplexityMessage)
{
    TREParseTree tree;
    tree.SetErrorPos(7);
    tree.CountWork(RE_MaxLeafWork);  // up to the bound is fine
    try {
        tree.CountWork(1);
        FAIL() << "no error past the bound";
    } catch (const ERegExpParser& e) {
        EXPECT_EQ(e.Message(), "正規表現が複雑すぎます");
        EXPECT_EQ(e.ErrorPos, 7);
    }
}

TEST(ParserBound, ManyOverlappingRangesSplitExactly)
{
    // "." then 3,000 distinct double-byte characters: every character splits
    // the big range once; the result is disjoint and covers the same codes.
    std::string pattern = ".";
    for (int i = 0; i < 3000; ++i) {
        const int code = 0x8140 + i;
        if ((code & 0xFF) < 0x40 || (code & 0xFF) == 0x7F) continue;
        pattern += static_cast<char>(code >> 8);
        pattern += static_cast<char>(code & 0xFF);
    }
    Parsed p(pattern);
    EXPECT_EQ(CheckTree(p.Tree()), "");
    std::int64_t covered = 0;
    for (const TRE_Node* leaf : p.Tree().LeafList()) covered += leaf->CharEnd - leaf->CharBegin + 1;
    EXPECT_EQ(covered, 9 + 2 + (RE_MaxDotCode - 0x0E + 1));
}

}  // namespace

namespace {

// The pair loop exactly as first described: restart at J = I + 1 after
// every split, every pair tested.
void PlainMakeLeavesDisjoint(TREParseTree& Tree)
{
    std::size_t i = 0;
    while (i < Tree.LeafList().size()) {
        bool split = false;
        for (std::size_t j = i + 1; j < Tree.LeafList().size(); ++j) {
            if (Tree.SplitOverlap(Tree.LeafList()[j], Tree.LeafList()[i])) {
                split = true;
                break;
            }
        }
        if (!split) ++i;
    }
}

TEST(ParserDifferential, LeafSplittingEqualsThePlainPairLoop)
{
    std::uint32_t seed = 7;
    const auto next = [&seed](std::uint32_t Mod) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % Mod;
    };
    for (int k = 0; k < 2000; ++k) {
        TREParseTree fast;
        TREParseTree plain;
        std::vector<TRE_Node*> fastMade;
        std::vector<TRE_Node*> plainMade;
        const std::uint32_t count = 1 + next(8);
        for (std::uint32_t r = 0; r < count; ++r) {
            const auto begin = static_cast<REChar>(0x60 + next(12));
            const auto end = static_cast<REChar>(begin + next(6));
            fastMade.push_back(fast.MakeLeaf(begin, end));
            plainMade.push_back(plain.MakeLeaf(begin, end));
        }
        fast.MakeLeavesDisjoint();
        PlainMakeLeavesDisjoint(plain);
        ASSERT_EQ(DumpLeafList(fast), DumpLeafList(plain));
        for (std::size_t m = 0; m < fastMade.size(); ++m)
            ASSERT_EQ(DumpNode(fastMade[m]), DumpNode(plainMade[m]));
        ASSERT_EQ(fast.NodeList().size(), plain.NodeList().size());
        fast.SetHeadNode(fastMade.back());
        ASSERT_EQ(CheckTree(fast), "");
    }
}

}  // namespace
