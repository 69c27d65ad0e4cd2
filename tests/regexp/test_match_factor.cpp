// The required factor: what is derived from which patterns (and where none
// may be), and its answer at every place of texts around the 16-byte steps,
// on texts where a lead byte before the needle makes other characters of
// its bytes.
#include "regexp/awk_str.h"

#include "hex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The needles of Pattern's factor, each as its bytes in hex; empty for none.
std::vector<std::string> NeedlesOf(const std::string& Pattern, bool Fuzzy = false)
{
    TAWKStr re;
    re.SetUseFuzzyCharDic(Fuzzy);
    re.SetRegExp(Pattern);
    std::vector<std::string> out;
    if (const TMatchFactor* f = re.CurrentFactor())
        for (const TMatchFactor::Needle& n : f->Needles())
            out.push_back(Hex(n.Bytes));
    return out;
}

TEST(Factor, DerivedFromTheTopLevelConcatenation)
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
        // none: every match may be empty, or every string holds only bytes
        // that nearly every text holds, or the element is too wide
        {"(X|)", false, {}},
        {"x*", false, {}},
        {"\x82\x81", false, {}},
        {"[A-Z]", false, {}},
        {"(a|b|c|d|e|f|g|h|i)", false, {}},
        {"", false, {}},
        // widened: the kanji stay literal; ABC's full-width lower case
        // letters are all kana-lead bytes
        {"\x93\x8C\x8B\x9E\x83\x5E", true, {Hex(tokyo)}},
        {"ABC", true, {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(NeedlesOf(r.Pattern, r.Fuzzy), r.Needles) << Hex(r.Pattern);
    // がいど widened: the five spellings of one of its characters.
    EXPECT_EQ(NeedlesOf("\x82\xAA\x82\xA2\x82\xC7", true).size(), 5u);
}

// A needle placed at every place of texts from 1 to 40 bytes (the 16-byte
// steps, the last overlapping step and the short texts read byte by byte)
// is found; the same texts without it are refused.
TEST(Factor, FoundAtEveryPlaceAroundTheSteps)
{
    for (const std::string& needle : {std::string("\x93\x8C\x8B\x9E"), std::string("Q")}) {
        TAWKStr re;
        re.SetRegExp(needle);
        const TMatchFactor* f = re.CurrentFactor();
        ASSERT_NE(f, nullptr);
        for (std::size_t size = needle.size(); size <= 40; ++size) {
            const std::string filler(size, 'x');
            EXPECT_FALSE(f->MayMatch(reinterpret_cast<const unsigned char*>(filler.c_str()))) << size;
            EXPECT_FALSE(f->MayMatch(reinterpret_cast<const unsigned char*>(filler.c_str()), size)) << size;
            for (std::size_t at = 0; at + needle.size() <= size; ++at) {
                std::string text = filler;
                text.replace(at, needle.size(), needle);
                EXPECT_TRUE(f->MayMatch(reinterpret_cast<const unsigned char*>(text.c_str())))
                    << Hex(needle) << " at " << at << " of " << size;
                EXPECT_TRUE(f->MayMatch(reinterpret_cast<const unsigned char*>(text.c_str()), size))
                    << Hex(needle) << " at " << at << " of " << size;
                std::int32_t pos = 0, len = 0;
                EXPECT_EQ(re.Match(text, pos, len), static_cast<std::int32_t>(at) + 1);
                EXPECT_EQ(re.Match(std::string_view(text), pos, len), static_cast<std::int32_t>(at) + 1);
            }
        }
    }
}

// The needle's bytes where a lead byte before them pairs them up otherwise:
// the factor lets the text through, and the automaton decides.
TEST(Factor, BytesThatALeadByteFakesAreLeftToTheAutomaton)
{
    struct Row {
        std::string Pattern, Text;
        std::int32_t Pos;
    };
    const Row rows[] = {
        {"\x93\x8C\x8B\x9E", "\x83\x93\x8C\x8B\x9E", 0},  // 83 93 | 8C 8B | 9E
        {"\x8B\x9E", "\x93\x8B\x9E", 0},                  // 93 8B | 9E
        {"A", "\x83\x41", 0},                               // ア's trail byte
        {"A", "\x83\x41\x41", 3},                           // ア, then A itself
    };
    for (const Row& r : rows) {
        TAWKStr re;
        re.SetRegExp(r.Pattern);
        ASSERT_NE(re.CurrentFactor(), nullptr) << Hex(r.Pattern);
        EXPECT_TRUE(re.CurrentFactor()->MayMatch(reinterpret_cast<const unsigned char*>(r.Text.c_str())));
        std::int32_t pos = 0, len = 0;
        EXPECT_EQ(re.Match(r.Text, pos, len), r.Pos) << Hex(r.Text);
    }
}

// An entry holding a zero byte: the size given with it lets the factor see
// a needle past the zero, but the match is still the zero-terminated
// text's, none there.
TEST(Factor, AnEntrysSizePastAZeroByteChangesNoResult)
{
    TAWKStr re;
    re.SetRegExp("\x93\x8C\x8B\x9E");
    for (const std::string& text : {std::string("ab\0\x93\x8C\x8B\x9E", 7), std::string(20, 'x') + '\0' + "\x93\x8C\x8B\x9E"}) {
        EXPECT_TRUE(re.CurrentFactor()->MayMatch(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
        std::int32_t pos = 0, len = 0;
        EXPECT_EQ(re.Match(std::string_view(text), pos, len), 0) << Hex(text);
    }
}

}  // namespace
