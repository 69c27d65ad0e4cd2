// The preprocessor and the built-in fuzzy-character dictionary.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "hex.h"
#include "pattern_gen.h"
#include "platform/encoding.h"
#include "regexp/fuzzy_dic.h"
#include "regexp/preprocessor.h"

using namespace std::string_literals;

namespace {

std::string Sjis(const std::string& utf8)
{
    return Utf8ToCp932(utf8);
}

// The text for a message beside UTF-8 expectations: UTF-8 where it converts,
// else its bytes.
std::string Readable(const std::string& cp932)
{
    std::string utf8;
    return TryCp932ToUtf8(cp932, utf8) ? utf8 : Hex(cp932);
}

// --- the dictionary ---------------------------------------------------------

TREDicRow SjisRow(const std::vector<std::string>& utf8Items)
{
    TREDicRow row;
    for (const auto& s : utf8Items) row.push_back(Sjis(s));
    return row;
}

TEST(FuzzyCharDic, HasAll145RowsSplitByTheCommaTextRules)
{
    EXPECT_EQ(&FuzzyCharDic(), &FuzzyCharDic());  // built once
    const TREDictionary& dic = FuzzyCharDic().Rows();
    ASSERT_EQ(dic.size(), 145u);

    struct RowCase {
        std::size_t row;  // 1-based, as the table numbers them
        TREDicRow items;
    };
    const std::vector<RowCase> cases = {
        {1, SjisRow({"Ａ", "ａ", "A", "a"})},
        {37, {"\x81\x40", " "}},
        {39, {"\"", "\x81\x68"}},
        {44, {"'", "\x81\x66"}},
        {49, {"\x81\x5B", "\x81\x60", "\xB0", ""}},
        {50, {"-", "\x81\x5B", "\x81\x7C", "\x81\x60", "\xB0"}},
        {61, {"\\", "\x81\x8F"}},
        {69, {",", "\xA4", "\x81\x41", "\x81\x43"}},
        {81, SjisRow({"ず", "ズ", "ｽﾞ", "ス゛", "ス゛", "づ", "ヅ", "ﾂﾞ", "つ゛", "ツ゛"})},
        {28, SjisRow({"1", "１", "一", "①", "Ⅰ", "壱"})},
        {145, SjisRow({"ﾟ", "゜"})},
    };
    for (const auto& c : cases) EXPECT_EQ(dic[c.row - 1], c.items) << "row " << c.row;

    // Every item is whole CP932 text (no item ends in a lead byte) and only
    // row 49 has an empty item.
    for (std::size_t r = 0; r < dic.size(); ++r) {
        EXPECT_GE(dic[r].size(), 2u) << "row " << r + 1;
        for (const std::string& item : dic[r]) {
            EXPECT_NO_THROW(QuoteMetaChars(item)) << "row " << r + 1;
            if (item.empty()) {
                EXPECT_EQ(r + 1, 49u);
            }
        }
    }
}

// --- the fuzzy pass with the built-in dictionary --------------------------------

class FuzzyPass : public ::testing::Test {
protected:
    void SetUp() override
    {
        pre.FuzzyCharDicList().push_back(&FuzzyCharDic());
        pre.SetUseFuzzyCharDic(true);
    }
    std::string Run(const std::string& cp932)
    {
        pre.SetTargetRegExp(cp932);
        pre.Run();
        return pre.ProcessedRegExp();
    }
    TREPreProcessor pre;
};

struct WidenCase {
    const char* pattern;  // UTF-8
    const char* want;     // UTF-8
};

TEST_F(FuzzyPass, WidensLiteralsByTheFirstMatchingRow)
{
    const std::vector<WidenCase> cases = {
        {"abc", "(Ａ|ａ|A|a)(Ｂ|ｂ|B|b)(Ｃ|ｃ|C|c)"},
        {"a|b", "(Ａ|ａ|A|a)|(Ｂ|ｂ|B|b)"},
        {"Ｚ", "(Ｚ|ｚ|Z|z)"},
        {"か", "(か|カ|ｶ)"},
        {"ず", "(ず|ズ|ｽﾞ|ス゛|ス゛|づ|ヅ|ﾂﾞ|つ゛|ツ゛)"},
        {"7", "(7|７|七|⑦|Ⅶ)"},
        {"Ⅸ", "(9|９|九|⑨|Ⅸ)"},
        {"漢", "漢"},  // in no row: copied unchanged
        {"", ""},
        {" ", "(　| )"},
        {"\"", "(\"|”)"},
        {"'", "('|’)"},
        {",", "(,|､|、|，)"},
        {"、", "(,|､|、|，)"},
        {"あ*", "(あ|ア|ｱ|ぁ|ァ|ｧ)*"},
        {"を", "(を|ヲ|ｦ|うぉ|ウォ|ｳｫ)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Readable(Run(Sjis(c.pattern))), c.want) << c.pattern;
}

TEST_F(FuzzyPass, RowOrderDecidesOverlaps)
{
    const char* const kGa = "(が|ガ|ｶﾞ|か゛|カ゛)";
    const char* const kBa = "(ば|バ|ﾊﾞ|は゛|ハ゛|ヴァ|う゛ぁ|ウ゛ァ|ｳﾞｧ)";
    const char* const kBu = "(ぶ|ブ|ﾌﾞ|ふ゛|フ゛|ヴ|ウ゛|う゛|ｳﾞ)";
    const char* const kU = "(う|ウ|ｳ|ぅ|ゥ|ｩ)";
    const char* const kLong = "(ー|～|ｰ|)";
    const char* const kDash = "(-|ー|－|～|ｰ)";
    const std::vector<std::pair<const char*, std::string>> cases = {
        // voiced rows 74-96 come before the plain kana rows
        {"か゛", kGa},
        {"ｶﾞ", kGa},
        {"が", kGa},
        {"か゛*", kGa + "*"s},        // the star repeats the whole syllable
        {"す゛", "(す|ス|ｽ)(ﾞ|゛)"},  // row 81 has no す゛: widened char by char
        // the ヴ rows 87-91 come before う (row 99)
        {"ヴァ", kBa},
        {"ウ゛ァ", kBa},
        {"ｳﾞｧ", kBa},
        {"ヴ", kBu},
        {"ヴx", kBu + "(Ｘ|ｘ|X|x)"s},
        // row 99 comes before rows 140-143
        {"うぁ", kU + "(あ|ア|ｱ|ぁ|ァ|ｧ)"s},
        {"ウィ", kU + "(い|イ|ｲ|ぃ|ィ|ｨ)"s},
        // row 49 before row 50
        {"ー", kLong},
        {"～", kLong},
        {"ｰ", kLong},
        {"-", kDash},
        {"－", kDash},
        // the lone voicing marks, last
        {"゛", "(ﾞ|゛)"},
        {"ﾟ", "(ﾟ|゜)"},
        {"は゜", "(ぱ|パ|ﾊﾟ|は゜|ハ゜)"},
        // a literal run never reaches over another token
        {"か(゛)", "(か|カ|ｶ)((ﾞ|゛))"},
        {"か[゛]", "(か|カ|ｶ)[゛]"},
    };
    for (const auto& [pattern, want] : cases)
        EXPECT_EQ(Readable(Run(Sjis(pattern))), want) << pattern;
}

TEST_F(FuzzyPass, EscapesAndOperatorsKeepTheirWrittenForm)
{
    // Written as CP932 bytes: patterns and results with backslashes.
    const std::string kA = Sjis("(Ａ|ａ|A|a)");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {".", "."},
        {"\\.", Sjis("(｡|\\.|。|．)")},
        {"(", "("},
        {"\\(", Sjis("(\\(|（)")},
        {Sjis("（"), Sjis("(\\(|（)")},
        {"\\\\", Sjis("(\\\\|￥)")},
        {"\\|", Sjis("(\\||｜)")},
        {"\\[", Sjis("(\\[|［|〔)")},
        {"\\x41", kA},
        {"\\x41\\n", kA + "\\n"},
        {"\\101", kA},
        {"\\x82a0", Sjis("(あ|ア|ｱ|ぁ|ァ|ｧ)")},  // compared by code, not by bytes
        {"\\0", "\\0"},                          // code 0 matches no item
        {"\\" + Sjis("漢"), "\\" + Sjis("漢")},  // no row: kept as written
        {"[" + Sjis("あ") + "]", "[" + Sjis("あ") + "]"},
        {"[^" + Sjis("あ") + "]", "[^" + Sjis("あ") + "]"},
        {"[a-c]", "[a-c]"},
        {"[a-c]x", "[a-c]" + Sjis("(Ｘ|ｘ|X|x)")},
        {"[\\n-\\x41\\]]", "[\\n-\\x41\\]]"},  // escapes in a class as written
        {"^a$", "^" + kA + "$"},
        {"(a)+?", "(" + kA + ")+?"},
        {"]a", "]" + kA},  // "]" in normal mode ends no class
        {"a\0b"s, kA},     // a zero byte ends the pattern
    };
    for (const auto& [pattern, want] : cases) EXPECT_EQ(Run(pattern), want) << Readable(pattern);
}

TEST_F(FuzzyPass, RecordsEachTokenWithItsSpan)
{
    Run("a[b-c]\\x41");
    const auto& t = pre.TokenList();
    ASSERT_EQ(t.size(), 6u);
    const std::vector<std::tuple<TREToken, REChar, int, int>> want = {
        {retk_Char, 'a', 1, 2}, {retk_LBra, '[', 2, 3},  {retk_CharRange, 'b', 3, 6},
        {retk_RBra, ']', 6, 7}, {retk_Char, 'A', 7, 11}, {retk_End, 0, 0, 0},
    };
    for (std::size_t k = 0; k < want.size(); ++k) {
        const auto& [kind, ch, start, end] = want[k];
        EXPECT_EQ(t[k].Kind, kind) << k;
        EXPECT_EQ(t[k].Char, ch) << k;
        EXPECT_EQ(t[k].StartPos, start) << k;
        EXPECT_EQ(t[k].EndPos, end) << k;
    }
    EXPECT_EQ(t[2].CharEnd, 'c');
}

TEST_F(FuzzyPass, RunTwiceRewritesTheSamePattern)
{
    pre.SetTargetRegExp("ab");
    pre.Run();
    const std::string first = pre.ProcessedRegExp();
    pre.Run();
    EXPECT_EQ(pre.ProcessedRegExp(), first);
    pre.SetUseFuzzyCharDic(false);
    pre.Run();
    EXPECT_EQ(pre.ProcessedRegExp(), "ab");
}

// Scanner errors out of Run, with their positions: tests/regexp/test_messages.cpp.

TEST_F(FuzzyPass, APatternOf100000BytesIsWidenedWhole)
{
    std::string pattern;
    for (int k = 0; k < 25000; ++k) pattern += Sjis("か゛");  // 4 bytes each
    const std::string out = Run(pattern);
    const std::string group = Sjis("(が|ガ|ｶﾞ|か゛|カ゛)");
    ASSERT_EQ(out.size(), group.size() * 25000);
    EXPECT_EQ(out.substr(0, group.size()), group);
    EXPECT_EQ(out.substr(out.size() - group.size()), group);
}

// --- synonym dictionaries, a mechanism without content --------------------------

class SynonymPass : public ::testing::Test {
protected:
    void SetUp() override
    {
        pre.SynonymDicList().push_back(&synonyms);
        pre.FuzzyCharDicList().push_back(&FuzzyCharDic());
    }
    std::string Run(const std::string& pattern, bool synonym, bool fuzzy)
    {
        pre.SetUseSynonymDic(synonym);
        pre.SetUseFuzzyCharDic(fuzzy);
        pre.SetTargetRegExp(pattern);
        pre.Run();
        return pre.ProcessedRegExp();
    }
    TREDictionary synonyms = {{"x", "yz"}};
    TREPreProcessor pre;
};

TEST_F(SynonymPass, SynonymsComeFirstAndAreWidenedByTheFuzzyPass)
{
    EXPECT_EQ(Run("x", true, false), "(x|yz)");
    EXPECT_EQ(Readable(Run("x", true, true)), "((Ｘ|ｘ|X|x)|(Ｙ|ｙ|Y|y)(Ｚ|ｚ|Z|z))");
    EXPECT_EQ(Run("yz", true, false), "(x|yz)");  // any item of the row matches
    EXPECT_EQ(Run("y", true, false), "y");        // the run is shorter than the item
    EXPECT_EQ(Run("y|z", true, false), "y|z");    // an item never spans an operator
    EXPECT_EQ(Run("[x]x", true, false), "[x](x|yz)");
    EXPECT_EQ(Run("x", false, false), "x");
}

TEST_F(SynonymPass, FirstRowWinsAndItemsAreQuoted)
{
    synonyms = {{"a", "b"}, {"ab", "c"}, {"d.e", "f*", ""}, {"g", "h"}};
    EXPECT_EQ(Run("ab", true, false), "(a|b)(a|b)");  // first row, not longest
    EXPECT_EQ(Run("c", true, false), "(ab|c)");
    EXPECT_EQ(Run("d\\.e", true, false), "(d\\.e|f\\*|)");
    EXPECT_EQ(Run("d.e", true, false), "d.e");  // "." is an operator here
    EXPECT_EQ(Run("f\\*", true, false), "(d\\.e|f\\*|)");

    // Dictionaries are searched in list order.
    TREDictionary second = {{"g", "second"}, {"i", "j"}};
    pre.SynonymDicList().insert(pre.SynonymDicList().begin(), &second);
    EXPECT_EQ(Run("gi", true, false), "(g|second)(i|j)");
}

TEST_F(SynonymPass, AnItemEndingInALeadByteRaises)
{
    synonyms = {{"q\x82"}};
    try {
        Run("q", true, false);
        FAIL() << "no exception";
    } catch (const ERegExpParser& e) {
        EXPECT_EQ(e.Message(), "不正な２バイト文字コードです。");
        EXPECT_EQ(e.ErrorPos, 2);  // inside the item
    }
    EXPECT_EQ(pre.ProcessedRegExp(), "");
}

// A frozen dictionary with an item that cannot be read has no index: it is
// searched row by row, so it raises only where the search reaches that item.
TEST(FrozenDic, AnUnreadableItemLeavesItToTheRowByRowSearch)
{
    const TREFrozenDic frozen({{"a", "b"}, {"q\x82"}});
    EXPECT_EQ(frozen.Index(), nullptr);
    TREPreProcessor pre;
    pre.SynonymDicList().push_back(&frozen);
    pre.SetUseSynonymDic(true);
    pre.SetTargetRegExp("a");
    pre.Run();
    EXPECT_EQ(pre.ProcessedRegExp(), "(a|b)");
    pre.SetTargetRegExp("q");
    try {
        pre.Run();
        FAIL() << "no exception";
    } catch (const ERegExpParser& e) {
        EXPECT_EQ(e.Message(), "不正な２バイト文字コードです。");
        EXPECT_EQ(e.ErrorPos, 2);
    }
}

// An item that begins with a zero byte is used up before it is compared;
// it must count as no hit (as a hit of no records the pass would never end).
TEST_F(SynonymPass, AnItemBeginningWithAZeroByteNeverMatches)
{
    synonyms = {{std::string("\0x", 2), "y"}, {"x", "z"}};
    EXPECT_EQ(Run("x", true, false), "(x|z)");
    EXPECT_EQ(Run("y", true, false), "(|y)");  // quoting reads up to the zero byte, too
}

// The built-in dictionary is searched through its first-character index,
// any other dictionary row by row: over random runs of the characters the
// table knows (items of one, two and three characters, voicing marks,
// escapes, classes and operators between them), a copy of the table, which
// is searched row by row, must give the same text.
TEST(FuzzyCharDicIndex, SameTextAsTheRowByRowSearch)
{
    ASSERT_NE(FuzzyCharDic().Index(), nullptr);
    const TREDictionary copy = FuzzyCharDic().Rows();
    std::vector<std::string> pieces = {"\\\\", "\\.", "\\x41", "\\0", "[", "]",        "(",
                                       ")",    "|",   "*",     ".",   "-", Sjis("漢"), "\xB3\xDE"};
    for (const TREDicRow& row : copy)
        for (const std::string& item : row)
            if (!item.empty()) pieces.push_back(item);
    auto make = [](TREDicRef dic) {
        TREPreProcessor pre;
        pre.FuzzyCharDicList().push_back(dic);
        pre.SetUseFuzzyCharDic(true);
        return pre;
    };
    TREPreProcessor indexed = make(&FuzzyCharDic()), plain = make(&copy);
    TPatternGen gen(145, {pieces, {}});
    int compared = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string pattern = gen.Tokens(6);
        std::string want, got;
        try {
            plain.SetTargetRegExp(pattern);
            plain.Run();
            want = plain.ProcessedRegExp();
        } catch (const ERegExpParser& e) {
            want = "error " + std::to_string(e.ErrorPos);
        }
        try {
            indexed.SetTargetRegExp(pattern);
            indexed.Run();
            got = indexed.ProcessedRegExp();
        } catch (const ERegExpParser& e) {
            got = "error " + std::to_string(e.ErrorPos);
        }
        ASSERT_EQ(got, want) << Readable(pattern);
        compared += want.rfind("error", 0) == 0 ? 0 : 1;
    }
    EXPECT_GT(compared, 2000);  // most patterns scan
}

}  // namespace
