// The analysis of the required factor: which needles are derived from which
// patterns (and where none may be), and their leads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hex.h"
#include "regexp/fuzzy_dic.h"
#include "regexp/parser.h"
#include "regexp/preprocessor.h"
#include "regexp/required_factor.h"

namespace {

// The needles derived from Pattern (widened first, as the fuzzy search
// widens it, where Fuzzy says so).
std::vector<TRequiredFactor::Needle> Derived(const std::string& Pattern, bool Fuzzy = false)
{
    std::string pattern = Pattern;
    if (Fuzzy) {
        TREPreProcessor pre;
        pre.FuzzyCharDicList().push_back(&FuzzyCharDic());
        pre.SetUseFuzzyCharDic(true);
        pre.SetTargetRegExp(pattern);
        pre.Run();
        pattern = pre.ProcessedRegExp();
    }
    TREParser parser(pattern);
    parser.Run();
    return TRequiredFactor::Derive(parser.ParseTree().HeadNode());
}

// The same, each needle as its bytes in hex; empty for none.
std::vector<std::string> NeedlesOf(const std::string& Pattern, bool Fuzzy = false)
{
    std::vector<std::string> out;
    for (const TRequiredFactor::Needle& n : Derived(Pattern, Fuzzy)) out.push_back(Hex(n.Bytes));
    return out;
}

TEST(RequiredFactor, DerivedFromTheTopLevelConcatenation)
{
    const std::string tokyo = "\x93\x8C\x8B\x9E";  // 東京
    struct Row {
        std::string Pattern;
        bool Fuzzy;
        std::vector<std::string> Needles;
    };
    const Row rows[] = {
        // a literal run, across a group and past an empty group
        {tokyo + "(\x83\x5E|\xC0)", false, {Hex(tokyo)}},
        {"(\x93\x8C)()\x8B\x9E", false, {Hex(tokyo)}},
        // what a closure, an option or an anchor stands beside stays required
        {"x*" + tokyo + "y?", false, {Hex(tokyo)}},
        {"^" + tokyo + "$", false, {Hex(tokyo)}},
        // one element of a few strings, none empty; a top-level union is one
        {"(Q|\xB1)*(X|\x83\x41)", false, {Hex("X"), Hex("\x83\x41")}},
        {"Q|" + tokyo, false, {Hex("Q"), Hex(tokyo)}},
        // a small class is a few strings
        {"[PQ]", false, {Hex("P"), Hex("Q")}},
        // a kana-lead byte with a second byte that is seldom as such (the
        // 0x81 of «ａ» is a symbol's lead only where a character begins)
        {"\x82\x81", false, {Hex("\x82\x81")}},
        // two neighbouring sets of strings together, where each alone holds
        // a common byte (a one-byte needle)
        {"(a|b)(c|d)", false, {Hex("ac"), Hex("ad"), Hex("bc"), Hex("bd")}},
        // none: every match may be empty, or the element is too wide
        {"(X|)", false, {}},
        {"x*", false, {}},
        {"[A-Z]", false, {}},
        {"(a|b|c|d|e|f|g|h|i)", false, {}},
        {"", false, {}},
        // widened: the kanji stay literal
        {"\x93\x8C\x8B\x9E\x83\x5E", true, {Hex(tokyo)}},
    };
    for (const Row& r : rows) EXPECT_EQ(NeedlesOf(r.Pattern, r.Fuzzy), r.Needles) << Hex(r.Pattern);
    // がいど widened: the five spellings of one of its characters; ABC
    // widened: its first two letters together, four spellings each (a
    // letter alone would be a one-byte needle, a and A).
    EXPECT_EQ(NeedlesOf("\x82\xAA\x82\xA2\x82\xC7", true).size(), 5u);
    const std::vector<std::string> abc = NeedlesOf("ABC", true);
    ASSERT_EQ(abc.size(), 16u);
    EXPECT_EQ(abc.front(), Hex("AB"));
    EXPECT_EQ(abc.back(), Hex("\x82\x81\x82\x82"));  // ａｂ
}

// The lead: the most bytes a match holds before a needle's pair, from the
// elements before the factor (their longest strings) and the needle's place
// in its string; none past an element of unknown strings.
TEST(RequiredFactor, TheLeadCountsTheBytesBeforeTheNeedlesPair)
{
    const std::string tokyo = "\x93\x8C\x8B\x9E";  // 東京, its pair at 1
    struct Row {
        std::string Pattern;
        std::size_t Lead;
    };
    const Row rows[] = {
        {tokyo, 1},
        {"(a|b)(c|d)" + tokyo, 3},
        {"(ab|\x83\x41)" + tokyo, 3},
        {"(Q|\xB1)*" + tokyo, TRequiredFactor::Unbounded},
        // a run cut to 16 bytes around its rarest pair (x then Q)
        {std::string(20, 'x') + "Q", 19},
    };
    for (const Row& r : rows) {
        const std::vector<TRequiredFactor::Needle> needles = Derived(r.Pattern);
        ASSERT_FALSE(needles.empty()) << Hex(r.Pattern);
        std::size_t lead = 0;
        for (const TRequiredFactor::Needle& n : needles) lead = std::max(lead, n.Lead);
        EXPECT_EQ(lead, r.Lead) << Hex(r.Pattern);
    }
    // a needle's pair lies within it; no needle is empty or holds a zero
    for (const TRequiredFactor::Needle& n : Derived("ABC", true)) {
        ASSERT_FALSE(n.Bytes.empty());
        EXPECT_LT(n.AnchorAt, n.Bytes.size());
        EXPECT_EQ(n.Bytes.find('\0'), std::string::npos);
        EXPECT_LE(n.Bytes.size(), TRequiredFactor::MaxNeedleBytes);
    }
}

}  // namespace
