// Every fixed message of a pattern error, with its position: one table, run
// through the stage that raises each message and through everything above it
// (the scanner, the preprocessor, the parser, the component).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hex.h"
#include "platform/encoding.h"
#include "regexp/awk_str.h"
#include "regexp/fuzzy_dic.h"
#include "regexp/parser.h"
#include "regexp/preprocessor.h"
#include "regexp/scanner.h"

using namespace std::string_literals;

namespace {

// The stage whose check fails: a scanner error comes out of every stage
// that scans the pattern; a parser error only out of a compile; a size
// bound only out of a whole compile.
enum Stage { Scan, Parse, Bound };

struct ErrorCase {
    std::string Pattern;
    const char* Message;
    int Pos;
    Stage From;
};

const char* const Dbcs = "不正な２バイト文字コードです。";
const char* const Backslash = "\"\\\"の次には文字が必要です。";
const char* const BadHex = "不正な１６進数コード表記です。";
const char* const BadOct = "不正な８進数コード表記です。";
const char* const NeedRBra = "右ブラケット\"]\"が必要です";
const char* const BadRange = "不正なキャラクタ範囲です";
const char* const Extra = "正規表現に余分な文字があります";
const char* const NeedRPar = "右(閉じ)括弧が必要です";
const char* const NeedPrimary = "普通の文字、または左括弧\"(\"が必要です";
const char* const BadClass = "不正なキャラクタクラス指定です。";
const char* const TooComplex = "正規表現が複雑すぎます";

// Each "+" doubles its operand: 24 nested levels pass the NFA's bounds.
std::string NestedPlus()
{
    std::string pattern = "a";
    for (int i = 0; i < 24; ++i) pattern = "(" + pattern + ")+";
    return pattern;
}

const std::vector<ErrorCase>& Table()
{
    static const std::vector<ErrorCase> table = {
        // a lead byte that ends the text
        {"\x82", Dbcs, 1, Scan},
        {"a\x82", Dbcs, 2, Scan},
        {"ab\x82", Dbcs, 3, Scan},
        {"\\\x82", Dbcs, 2, Scan},
        {"[\x82", Dbcs, 2, Scan},
        // a backslash that ends the text
        {"\\", Backslash, 2, Scan},
        {"a\\", Backslash, 3, Scan},
        {"ab\\", Backslash, 4, Scan},
        {"[a\\", Backslash, 4, Scan},
        {"[a-\\", Backslash, 5, Scan},
        // escapes without their digits, or too large
        {"\\x", BadHex, 3, Scan},
        {"\\xZ", BadHex, 4, Scan},
        {"a\\xg", BadHex, 5, Scan},
        {"\\x" + Utf8ToCp932("あ"), BadHex, 5, Scan},
        {"[\\xq]", BadHex, 5, Scan},
        {"\\200000", BadOct, 8, Scan},
        {"\\400000", BadOct, 8, Scan},
        // a class that the text ends inside
        {"[", NeedRBra, 2, Scan},
        {"[^", NeedRBra, 3, Scan},
        {"[a", NeedRBra, 3, Scan},
        {"[abc", NeedRBra, 5, Scan},
        {"abc[", NeedRBra, 5, Scan},
        {"[^ab", NeedRBra, 5, Scan},
        {"[a-", NeedRBra, 4, Scan},
        {"[a-b", NeedRBra, 5, Scan},
        {"[\\]", NeedRBra, 4, Scan},
        {"[\0]"s, NeedRBra, 3, Scan},
        // a range whose end lies below its start
        {"[z-a]", BadRange, 5, Scan},
        {"[a-\\]]", BadRange, 6, Scan},
        {Utf8ToCp932("[ん-ぁ]"), BadRange, 7, Scan},
        // a ")" that closes no group
        {"a)b", Extra, 3, Parse},
        {")", Extra, 2, Parse},
        // a group that is never closed
        {"(ab", NeedRPar, 4, Parse},
        {"(", NeedRPar, 2, Parse},
        {"((a)", NeedRPar, 5, Parse},
        // an operator where a character or group must stand
        {"*a", NeedPrimary, 2, Parse},
        {"a**", NeedPrimary, 4, Parse},
        {"a+?", NeedPrimary, 4, Parse},
        {"a?*", NeedPrimary, 4, Parse},
        {"a]", NeedPrimary, 3, Parse},
        {"a|*", NeedPrimary, 4, Parse},
        {"(+)", NeedPrimary, 3, Parse},
        // an empty class
        {"[]", BadClass, 3, Parse},
        {"[^]", BadClass, 4, Parse},
        // positions wrap at 16 bits: 65,540 characters, then the fault
        {std::string(65540, 'a') + ")", Extra, 65542 - 65536, Parse},
        {std::string(65540, 'a') + "**", NeedPrimary, 65543 - 65536, Parse},
        // 100,000 open groups: the syntax error, not a stack overflow
        {std::string(100000, '('), NeedRPar, 100001 % 65536, Parse},
        // a size bound, at the end of the pattern
        {NestedPlus(), TooComplex, static_cast<int>(NestedPlus().size()) + 1, Bound},
    };
    return table;
}

std::string Describe(const ErrorCase& c)
{
    return "pattern " + HexBrief(c.Pattern);
}

// Runs `step`, which must raise exactly the case's message at its position.
template <class Step>
void ExpectError(const ErrorCase& c, const char* path, Step step)
{
    try {
        step();
        ADD_FAILURE() << path << ": no error for " << Describe(c);
    } catch (const ERegExpParser& e) {
        EXPECT_EQ(e.Message(), c.Message) << path << ", " << Describe(c);
        EXPECT_EQ(e.ErrorPos, c.Pos) << path << ", " << Describe(c);
    }
}

TEST(PatternErrors, TheScannerRaisesItsMessages)
{
    for (const ErrorCase& c : Table()) {
        if (c.From != Scan) continue;
        ExpectError(c, "scanner", [&c] {
            TREScanner scanner(c.Pattern);
            for (std::size_t n = 0; n <= c.Pattern.size() && scanner.GetToken() != retk_End; ++n) {
            }
        });
    }
}

// A failing pass leaves no result behind; with both flags off nothing is
// scanned, so nothing is raised and the pattern passes unchanged.
TEST(PatternErrors, TheFuzzyPassRaisesTheScannersMessages)
{
    TREPreProcessor pre;
    pre.FuzzyCharDicList().push_back(&FuzzyCharDic());
    for (const ErrorCase& c : Table()) {
        if (c.From != Scan) continue;
        pre.SetUseFuzzyCharDic(true);
        pre.SetTargetRegExp("a");
        pre.Run();
        pre.SetTargetRegExp(c.Pattern);
        ExpectError(c, "fuzzy pass", [&pre] { pre.Run(); });
        EXPECT_EQ(pre.ProcessedRegExp(), "") << Describe(c);
        pre.SetUseFuzzyCharDic(false);
        EXPECT_NO_THROW(pre.Run()) << Describe(c);
        EXPECT_EQ(pre.ProcessedRegExp(), c.Pattern) << Describe(c);
    }
}

TEST(PatternErrors, TheParserRaisesItsOwnAndTheScannersMessages)
{
    for (const ErrorCase& c : Table()) {
        if (c.From == Bound) continue;
        ExpectError(c, "parser", [&c] { TREParser(c.Pattern).Run(); });
    }
}

// Through the component: every message, the scanner's also with the fuzzy
// flag on (the preprocessor then finds them first); the component stays
// whole after each.
TEST(PatternErrors, TheComponentRaisesEveryMessage)
{
    TAWKStr plain, fuzzy;
    fuzzy.SetUseFuzzyCharDic(true);
    for (const ErrorCase& c : Table()) {
        ExpectError(c, "component", [&] { plain.SetRegExp(c.Pattern); });
        plain.CheckInvariants();
        if (c.From != Scan) continue;
        ExpectError(c, "fuzzy component", [&] { fuzzy.SetRegExp(c.Pattern); });
        fuzzy.CheckInvariants();
    }
}

}  // namespace
