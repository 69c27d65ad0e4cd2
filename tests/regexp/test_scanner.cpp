// Character routines and the pattern scanner.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "regexp/scanner.h"

using namespace std::string_literals;

namespace {

std::string Sjis(const char* utf8)
{
    return Utf8ToCp932(utf8);
}

std::string Hex(REChar c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(c));
    return buf;
}

// A compact dump of every token up to the end: "c:41" a character, "r:61-7A"
// a range, the operators as written, "[^" for a negated class, "END".
std::string Dump(const std::string& pattern)
{
    static const char* const kNames[] = {"",  "",   "|", "(", ")", "*", "+",  "?",
                                         "[", "[^", "]", ".", "^", "$", "END"};
    TREScanner scanner(pattern);
    std::string out;
    for (std::size_t guard = 0; guard <= pattern.size(); ++guard) {
        const TREToken kind = scanner.GetToken();
        EXPECT_EQ(kind, scanner.Token());
        if (!out.empty()) out += ' ';
        if (kind == retk_Char)
            out += "c:" + Hex(scanner.Char());
        else if (kind == retk_CharRange)
            out += "r:" + Hex(scanner.Char()) + "-" + Hex(scanner.CharEnd());
        else
            out += kNames[kind];
        if (kind == retk_End) break;
    }
    return out;
}

// --- GetREChar / UngetREChar ----------------------------------------------

struct ReadCase {
    std::string str;
    int index;
    REChar want;
    int wantIndex;
};

TEST(GetREChar, ReadsWholeCharactersAndStopsAtTheEnds)
{
    const std::vector<ReadCase> cases = {
        {"", 1, 0, 1},    // empty string
        {"ab", 0, 0, 0},  // below 1
        {"ab", -5, 0, -5},
        {"ab", 3, 0, 3},  // length + 1
        {"ab", 2, 'b', 3},
        {"\x82\xA0"
         "a",
         1, 0x82A0, 3},  // double-byte
        {"\x82\xA0"
         "a",
         3, 'a', 4},
        {"\xB1", 1, 0xB1, 2},        // half-width katakana is single
        {"\x81\x5C", 1, 0x815C, 3},  // trail byte taken unchanged
        {"a\0b"s, 2, 0, 3},          // a zero byte is code 0, and is read
    };
    for (const auto& c : cases) {
        int index = c.index;
        EXPECT_EQ(GetREChar(c.str, index), c.want) << c.str << " @" << c.index;
        EXPECT_EQ(index, c.wantIndex) << c.str << " @" << c.index;
    }
}

TEST(GetREChar, LoneLeadByteAtTheEndRaisesAtItsPosition)
{
    const std::string s = "ab\x82";
    int index = 1;
    EXPECT_EQ(GetREChar(s, index), 'a');
    EXPECT_EQ(GetREChar(s, index), 'b');
    try {
        GetREChar(s, index);
        FAIL() << "no exception";
    } catch (const ERegExpParser& e) {
        EXPECT_EQ(e.Message(), "不正な２バイト文字コードです。");
        EXPECT_EQ(e.ErrorPos, 3);
    }
}

struct UngetCase {
    std::string str;
    int index;
    int wantIndex;
};

TEST(UngetREChar, StepsBackOverWholeCharactersInContext)
{
    const std::vector<UngetCase> cases = {
        {"\x82\xA0"
         "a",
         4, 3},  // «あa»
        {"\x82\xA0"
         "a",
         3, 1},
        {"a\x82\xA0", 4, 2},  // «aあ»
        {"a\x82\xA0", 2, 1},
        {"ab", 1, 1},  // at the start: nothing
        {"ab", 4, 4},  // beyond length + 1: nothing
        {"ab", 0, 0},
        // 0x889F is a character whose trail byte lies in the lead-byte range:
        // the 0x9F before "a" is a trail byte, not a lead byte.
        {"\x88\x9F"
         "a",
         4, 3},
        {"\x88\x9F\x82\xA0", 5, 3},
        // Runs of lead-valued bytes pair up from the start.
        {"\x81\x81\x81\x81", 5, 3},
        {"\x81\x81\x81\x81", 3, 1},
        {"a\x81\x81\x81\x81", 6, 4},
        {"\x88\x9F\x81\x81"
         "b",
         6, 5},
        // A zero byte ends the walk: later bytes count as single.
        {"\0\x82\xA0"s, 4, 3},
        {"\x82\xA0\0"s, 3, 1},
        {"\x82\0\x82\xA0"s, 5, 4},  // also as a trail byte
    };
    for (const auto& c : cases) {
        int index = c.index;
        UngetREChar(c.str, index);
        EXPECT_EQ(index, c.wantIndex) << "from " << c.index << " in " << c.str.size() << " bytes";
    }
}

TEST(UngetREChar, UndoesEveryReadOfAStringFromItsEnd)
{
    // あ ア ｱ a 0x889F ソ(0x835C) 表(0x955C)
    const std::string s =
        "\x82\xA0\x83\x41\xB1"
        "a\x88\x9F\x83\x5C\x95\x5C";
    std::vector<int> starts;
    int index = 1;
    while (index <= static_cast<int>(s.size())) {
        starts.push_back(index);
        GetREChar(s, index);
    }
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        UngetREChar(s, index);
        EXPECT_EQ(index, *it);
    }
}

// --- PCharGetREChar, RECharToStr, digits -------------------------------------

TEST(PCharGetREChar, ReadsUpToTheTerminatorAndNeverPastIt)
{
    const char buf[] = "a\x82\xA0\xB1";
    const char* p = buf;
    EXPECT_EQ(PCharGetREChar(p), 'a');
    EXPECT_EQ(PCharGetREChar(p), 0x82A0);
    EXPECT_EQ(PCharGetREChar(p), 0xB1);
    EXPECT_EQ(PCharGetREChar(p), 0);
    EXPECT_EQ(p, buf + 4);
    EXPECT_EQ(PCharGetREChar(p), 0);
    EXPECT_EQ(p, buf + 4);

    const char lone[] = "\x82";  // a lead byte directly before the terminator
    p = lone;
    EXPECT_EQ(PCharGetREChar(p), 0x82);
    EXPECT_EQ(p, lone + 1);
    EXPECT_EQ(PCharGetREChar(p), 0);
    EXPECT_EQ(p, lone + 1);
}

TEST(RECharToStr, GivesOneOrTwoBytes)
{
    EXPECT_EQ(RECharToStr(0x41), "A");
    EXPECT_EQ(RECharToStr(0x82A0), "\x82\xA0");
    EXPECT_EQ(RECharToStr(0xB1), "\xB1");
    EXPECT_EQ(RECharToStr(0x1234), "\x34");  // high byte not a lead byte: dropped
    EXPECT_EQ(RECharToStr(0xA141), "\x41");
    EXPECT_EQ(RECharToStr(0xFC40), "\xFC\x40");
    EXPECT_EQ(RECharToStr(0), "\0"s);
}

TEST(DigitValues, CompareTheWholeCode)
{
    const std::vector<std::pair<REChar, int>> hex = {
        {'0', 0},  {'9', 9},  {'A', 10}, {'F', 15}, {'a', 10},    {'f', 15},    {'G', -1},
        {'g', -1}, {'/', -1}, {':', -1}, {0, -1},   {0x8230, -1}, {0x8241, -1},  // low byte a
                                                                                 // digit, but
                                                                                 // double-byte
    };
    for (auto [c, want] : hex) EXPECT_EQ(HexCharToInt(c), want) << Hex(c);
    const std::vector<std::pair<REChar, int>> oct = {
        {'0', 0}, {'7', 7}, {'8', -1}, {'a', -1}, {0x8237, -1}};
    for (auto [c, want] : oct) EXPECT_EQ(OctCharToInt(c), want) << Hex(c);
}

// --- escapes, through the free functions --------------------------------------

TEST(GetEscapedREChar, DecodesAndEndsAfterTheSequence)
{
    struct Case {
        std::string str;  // the text after the backslash
        REChar want;
        int wantIndex;
    };
    const std::vector<Case> cases = {
        {"b", 8, 2},           {"n", 10, 2},
        {"r", 13, 2},          {"t", 9, 2},
        {"B", 'B', 2},         {"N", 'N', 2},
        {"8", '8', 2},         {".", '.', 2},
        {"\\", '\\', 2},       {"\x82\xA0", 0x82A0, 3},
        {"x41", 'A', 4},       {"x82a0", 0x82A0, 6},
        {"x82A0z", 0x82A0, 6}, {"x12345", 0x1234, 6},
        {"x4g", 4, 3},         {"101", 'A', 4},
        {"0", 0, 2},           {"1234567", 0123456, 7},
        {"177777", 0xFFFF, 7}, {"08", 0, 2},
        {"7\x82\xA0", 7, 2},
    };
    for (const auto& c : cases) {
        int index = 1;
        EXPECT_EQ(GetEscapedREChar(c.str, index), c.want) << c.str;
        EXPECT_EQ(index, c.wantIndex) << c.str;
    }
}

TEST(GetOctREChar, WithoutADigitRaises)
{
    int index = 1;
    try {
        GetOctREChar("9", index);
        FAIL() << "no exception";
    } catch (const ERegExpParser& e) {
        EXPECT_EQ(e.Message(), "不正な８進数コード表記です。");
        EXPECT_EQ(e.ErrorPos, 2);
    }
}

// --- QuoteMetaChars ------------------------------------------------------------

TEST(QuoteMetaChars, EscapesExactlyTheTwelveMetacharacters)
{
    EXPECT_EQ(QuoteMetaChars("^(|)+*?.[]$\\"), "\\^\\(\\|\\)\\+\\*\\?\\.\\[\\]\\$\\\\");
    EXPECT_EQ(QuoteMetaChars("-{}a,/"), "-{}a,/");
    // Trail bytes 0x5C and 0x7C belong to their characters: ソ 表 ポ.
    EXPECT_EQ(QuoteMetaChars("\x83\x5C\x95\x5C\x83\x7C"), "\x83\x5C\x95\x5C\x83\x7C");
    EXPECT_EQ(QuoteMetaChars(""), "");
    EXPECT_EQ(QuoteMetaChars("a\0."s), "a");  // a zero byte ends the text
}

// --- the scanner ------------------------------------------------------------------

struct TokenCase {
    std::string pattern;
    const char* tokens;
};

TEST(TREScanner, NormalModeTokens)
{
    const std::vector<TokenCase> cases = {
        {"", "END"},
        {"a|b", "c:61 | c:62 END"},
        {"(a)*+?.^$", "( c:61 ) * + ? . ^ $ END"},
        {"]a]", "] c:61 ] END"},  // "]" changes no mode in normal mode
        {"a^b$c", "c:61 ^ c:62 $ c:63 END"},
        {"-{}", "c:2D c:7B c:7D END"},
        {Sjis("あｱ"), "c:82A0 c:B1 END"},
        {"\\.\\*\\\\\\[", "c:2E c:2A c:5C c:5B END"},
        {"\\b\\n\\r\\t\\B\\N\\8", "c:8 c:A c:D c:9 c:42 c:4E c:38 END"},
        {"\\x41\\x82a0\\x12345", "c:41 c:82A0 c:1234 c:35 END"},
        {"\\xffg", "c:FF c:67 END"},
        {"\\0", "c:0 END"},  // code 0 from an escape is a character
        {"\\101\\177777\\1234567", "c:41 c:FFFF c:A72E c:37 END"},
        {"\\1777770", "c:FFFF c:30 END"},  // six digits at most
        {"\\" + Sjis("あ"), "c:82A0 END"},
        {"a\0b"s, "c:61 END"},  // a zero byte reads as the end
    };
    for (const auto& c : cases) EXPECT_EQ(Dump(c.pattern), c.tokens) << c.pattern;
}

TEST(TREScanner, BracketModeTokens)
{
    const std::vector<TokenCase> cases = {
        {"[^abc]", "[^ c:61 c:62 c:63 ] END"},
        {"[]", "[ ] END"},
        {"[]]", "[ ] ] END"},
        {"[a-]", "[ c:61 c:2D ] END"},
        {"[--/]", "[ r:2D-2F ] END"},
        {"[a-z0-9_]", "[ r:61-7A r:30-39 c:5F ] END"},
        {"[a-a]", "[ r:61-61 ] END"},
        {"[(|*.$^[]", "[ c:28 c:7C c:2A c:2E c:24 c:5E c:5B ] END"},
        {"[^^]", "[^ c:5E ] END"},
        {"[\\]\\-\\\\]", "[ c:5D c:2D c:5C ] END"},
        {"[\\x41-\\x5a]", "[ r:41-5A ] END"},
        {"[\\n-\\r]", "[ r:A-D ] END"},
        {Sjis("[ぁ-ん]"), "[ r:829F-82F1 ] END"},
        {Sjis("[ソ]"), "[ c:835C ] END"},  // trail byte 0x5C is no backslash
        {"[a]*", "[ c:61 ] * END"},
    };
    for (const auto& c : cases) EXPECT_EQ(Dump(c.pattern), c.tokens) << c.pattern;
}

TEST(TREScanner, StepsBackAsUngetREChar)
{
    // Past a zero byte (read as retk_End, which a caller may read past) the
    // walk no longer pairs bytes: stepping back over あ moves one byte only,
    // exactly as UngetREChar does.
    const std::string text = "\0[\x82\xA0]"s;
    int index = 5;
    UngetREChar(text, index);
    EXPECT_EQ(index, 4);
    TREScanner scanner(text);
    EXPECT_EQ(scanner.GetToken(), retk_End);
    EXPECT_EQ(scanner.Index(), 2);
    EXPECT_EQ(scanner.GetToken(), retk_LBra);
    EXPECT_EQ(scanner.Index(), 4);
    EXPECT_EQ(scanner.GetToken(), retk_Char);
    EXPECT_EQ(scanner.Char(), 0xA0);
    EXPECT_EQ(scanner.GetToken(), retk_RBra);
}

TEST(TREScanner, EndRepeatsWithoutMovingTheIndex)
{
    TREScanner scanner("ab");
    EXPECT_EQ(scanner.Index(), 1);
    EXPECT_FALSE(scanner.InBracket());
    scanner.GetToken();
    scanner.GetToken();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(scanner.GetToken(), retk_End);
        EXPECT_EQ(scanner.Char(), 0);
        EXPECT_EQ(scanner.Index(), 3);
    }
}

TEST(TREScanner, IndexGivesEachTokensSpan)
{
    TREScanner scanner("a[^\\]x-z]\\x41" + Sjis("あ"));
    std::vector<int> ends;
    while (scanner.GetToken() != retk_End) ends.push_back(scanner.Index());
    EXPECT_EQ(ends, (std::vector<int>{2, 4, 6, 9, 10, 14, 16}));
}

TEST(TREScanner, StepsAndModes)
{
    TREScanner scanner("[a]");
    EXPECT_EQ(scanner.GetToken(), retk_LBra);
    EXPECT_TRUE(scanner.InBracket());
    EXPECT_EQ(scanner.Char(), '[');
    EXPECT_EQ(scanner.GetToken(), retk_Char);
    EXPECT_EQ(scanner.GetToken(), retk_RBra);
    EXPECT_FALSE(scanner.InBracket());

    // The virtual steps leave the mode alone.
    scanner.SetText("[ab");
    EXPECT_EQ(scanner.GetTokenStd(), retk_LBra);
    EXPECT_FALSE(scanner.InBracket());
    EXPECT_EQ(scanner.GetTokenInBracket(), retk_Char);
    EXPECT_FALSE(scanner.InBracket());
    EXPECT_EQ(scanner.GetTokenStd(), retk_Char);  // normal mode: "b"
    EXPECT_EQ(scanner.Char(), 'b');
}

// The scanner's messages with their positions: tests/regexp/test_messages.cpp.

TEST(TREScanner, ErrorPositionIsReducedTo16Bits)
{
    const std::string pattern = std::string(70000, 'a') + "\\";
    try {
        Dump(pattern);
        FAIL() << "no exception";
    } catch (const ERegExpParser& e) {
        EXPECT_EQ(e.ErrorPos, 70002 - 65536);  // length + 1, modulo 65536
    }
    EXPECT_EQ(ERegExpParser("m", 65535).ErrorPos, 65535);
    EXPECT_EQ(ERegExpParser::CreatePos("m", 65536).ErrorPos, 0);
}

TEST(TREScanner, SetTextAfterAnErrorInAClassRestartsInNormalMode)
{
    TREScanner scanner("[ab");
    EXPECT_EQ(scanner.GetToken(), retk_LBra);
    EXPECT_EQ(scanner.GetToken(), retk_Char);
    EXPECT_THROW(scanner.GetToken(), ERegExpParser);
    scanner.SetText("]x");
    EXPECT_FALSE(scanner.InBracket());
    EXPECT_EQ(scanner.Index(), 1);
    EXPECT_EQ(scanner.GetToken(), retk_RBra);
    EXPECT_EQ(scanner.GetToken(), retk_Char);
    EXPECT_EQ(scanner.Char(), 'x');
}

TEST(TREScanner, LongPatternsScanWhole)
{
    // A class of 50,000 double-byte members whose trail bytes are all in the
    // lead-byte range: every step back must still land on a character start.
    std::string pattern = "[";
    for (int k = 0; k < 50000; ++k) pattern += "\x88\x9F";
    pattern += "]";
    TREScanner scanner(pattern);
    int members = 0;
    EXPECT_EQ(scanner.GetToken(), retk_LBra);
    while (scanner.GetToken() == retk_Char) {
        EXPECT_EQ(scanner.Char(), 0x889F);
        ++members;
    }
    EXPECT_EQ(scanner.Token(), retk_RBra);
    EXPECT_EQ(members, 50000);
    EXPECT_EQ(scanner.GetToken(), retk_End);
}

}  // namespace
