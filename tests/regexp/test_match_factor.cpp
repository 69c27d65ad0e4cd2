// The searcher of the required factor: its answer at every place of texts
// around the 16- and 32-byte steps, with needles that share a group, on
// texts where a lead byte before the needle makes other characters of its
// bytes, and past zero bytes; and the runs an entry's needles start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hex.h"
#include "padded_entry.h"
#include "regexp/awk_str.h"
#include "runner_match.h"

namespace {

// The ways of stepping over an entry that this processor has.
std::vector<TMatchFactor::TSteps> StepsHere(const TMatchFactor& f)
{
    using S = TMatchFactor::TSteps;
    std::vector<S> out{S::Bytes};
    if (f.Steps() != S::Bytes) out.push_back(S::Shuffle);
    if (f.Steps() == S::Wide) out.push_back(S::Wide);
    return out;
}

// A needle placed at every place of texts from 1 to 70 bytes (the 16-byte
// steps, the last overlapping step and the short texts read byte by byte;
// for an entry, each way's 32- and 16-place steps and the last step's places
// past its end) is found, at its pair's place; the same texts without it
// are refused, also as entries whose padding holds the needle right after
// the zero byte.
TEST(Factor, FoundAtEveryPlaceAroundTheSteps)
{
    for (const std::string& needle : {std::string("\x93\x8C\x8B\x9E"), std::string("Q")}) {
        TAWKStr re;
        re.SetRegExp(needle);
        const TMatchFactor* f = re.CurrentFactor();
        ASSERT_NE(f, nullptr);
        const std::size_t pair = f->Needles().front().AnchorAt;
        for (std::size_t size = needle.size(); size <= 70; ++size) {
            const std::string filler(size, 'x');
            EXPECT_FALSE(f->MayMatch(reinterpret_cast<const unsigned char*>(filler.c_str())))
                << size;
            EXPECT_FALSE(f->MayMatch(reinterpret_cast<const unsigned char*>(filler.c_str()), size))
                << size;
            const TPaddedEntry padded(filler, needle);
            for (TMatchFactor::TSteps steps : StepsHere(*f))
                EXPECT_EQ(f->FindPadded(padded.Bytes(), size, 0, steps), nullptr) << size;
            std::int32_t pos = 0, len = 0;
            EXPECT_EQ(re.MatchEntry(padded.View(), pos, len), 0) << size;
            for (std::size_t at = 0; at + needle.size() <= size; ++at) {
                std::string text = filler;
                text.replace(at, needle.size(), needle);
                EXPECT_TRUE(f->MayMatch(reinterpret_cast<const unsigned char*>(text.c_str())))
                    << Hex(needle) << " at " << at << " of " << size;
                EXPECT_TRUE(f->MayMatch(reinterpret_cast<const unsigned char*>(text.c_str()), size))
                    << Hex(needle) << " at " << at << " of " << size;
                const TPaddedEntry entry(text, "x");
                for (TMatchFactor::TSteps steps : StepsHere(*f)) {
                    EXPECT_EQ(f->FindPadded(entry.Bytes(), size, 0, steps),
                              entry.Bytes() + at + pair)
                        << Hex(needle) << " at " << at << " of " << size;
                    EXPECT_EQ(f->FindPadded(entry.Bytes(), size, at + pair + 1, steps), nullptr);
                }
                EXPECT_EQ(re.Match(text, pos, len), static_cast<std::int32_t>(at) + 1);
                EXPECT_EQ(re.MatchEntry(entry.View(), pos, len), static_cast<std::int32_t>(at) + 1);
            }
        }
    }
}

// Sixteen needles in eight groups: those with like pairs share a group, whose
// nibble tables then let through pairs of no needle («\x84\x41» here, the
// first byte of the one half with the second of the other). Each needle is
// found at every place, and such a pair is compared and refused.
TEST(Factor, NeedlesThatShareAGroupAreEachFoundAndNoOtherPair)
{
    std::vector<TMatchFactor::Needle> needles;
    for (char i = 0; i < 8; ++i) {
        needles.push_back({std::string("\x83") + static_cast<char>(0x40 + i), 0, 0});
        needles.push_back({std::string("\x84") + static_cast<char>(0x48 + i), 0, 0});
    }
    const TMatchFactor f(needles);
    const std::size_t size = 40;
    for (const TMatchFactor::Needle& n : needles)
        for (std::size_t at = 0; at + 2 <= size; ++at) {
            std::string text(size, 'x');
            text.replace(at, 2, n.Bytes);
            EXPECT_TRUE(f.MayMatch(reinterpret_cast<const unsigned char*>(text.c_str())));
            const TPaddedEntry entry(text);
            for (TMatchFactor::TSteps steps : StepsHere(f))
                EXPECT_EQ(f.FindPadded(entry.Bytes(), size, 0, steps), entry.Bytes() + at)
                    << Hex(n.Bytes) << " at " << at;
        }
    for (const std::string& other : {std::string("\x84\x41"), std::string("\x83\x48")}) {
        const std::string text = std::string(17, 'x') + other + std::string(21, 'x');
        EXPECT_FALSE(f.MayMatch(reinterpret_cast<const unsigned char*>(text.c_str())));
        const TPaddedEntry entry(text);
        for (TMatchFactor::TSteps steps : StepsHere(f))
            EXPECT_EQ(f.FindPadded(entry.Bytes(), text.size(), 0, steps), nullptr) << Hex(other);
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
        {"A", "\x83\x41", 0},                             // ア's trail byte
        {"A", "\x83\x41\x41", 3},                         // ア, then A itself
    };
    for (const Row& r : rows) {
        TAWKStr re;
        re.SetRegExp(r.Pattern);
        ASSERT_NE(re.CurrentFactor(), nullptr) << Hex(r.Pattern);
        EXPECT_TRUE(
            re.CurrentFactor()->MayMatch(reinterpret_cast<const unsigned char*>(r.Text.c_str())));
        std::int32_t pos = 0, len = 0;
        EXPECT_EQ(re.Match(r.Text, pos, len), r.Pos) << Hex(r.Text);
    }
}

// An entry holding a zero byte: the size given with it lets the unpadded
// pass see a needle past the zero, the entry's pass stops at the zero (in
// the step of the zero, or a later one), and the match is still the
// zero-terminated text's, none there.
TEST(Factor, AnEntrysSizePastAZeroByteChangesNoResult)
{
    TAWKStr re;
    re.SetRegExp("\x93\x8C\x8B\x9E");
    const std::string tokyo = "\x93\x8C\x8B\x9E";
    for (const std::string& text :
         {std::string("ab\0", 3) + tokyo, std::string(20, 'x') + '\0' + tokyo,
          std::string(40, 'x') + '\0' + std::string(30, 'x') + tokyo}) {
        EXPECT_TRUE(re.CurrentFactor()->MayMatch(
            reinterpret_cast<const unsigned char*>(text.data()), text.size()));
        const TPaddedEntry entry(text);
        for (TMatchFactor::TSteps steps : StepsHere(*re.CurrentFactor()))
            EXPECT_EQ(re.CurrentFactor()->FindPadded(entry.Bytes(), text.size(), 0, steps), nullptr)
                << Hex(text);
        std::int32_t pos = 0, len = 0;
        EXPECT_EQ(re.MatchEntry(entry.View(), pos, len), 0) << Hex(text);
    }
}

// An entry's runs start only within the factor's lead before each place
// found, so the matches at a later needle, behind zero bytes and trail-byte
// fakes stay those of the plain routines.
TEST(Factor, TheLeadBoundsWhereTheRunsOfAnEntryStart)
{
    const std::string tokyo = "\x93\x8C\x8B\x9E";  // 東京
    struct Case {
        std::string Pattern, Text;
    };
    const Case cases[] = {
        {"(a|b)(c|d)" + tokyo, "ac\x93\x8C bd" + tokyo},  // the first needle without its prefix
        {"(a|b)(c|d)" + tokyo, tokyo + "xbd" + tokyo + "ad" + tokyo},  // overlapping windows
        {"(ab|\x83\x41)" + tokyo, "\x83\x83\x41" + tokyo},  // ア behind a lead byte: ャ then A
        {"(ab|\x83\x41)" + tokyo,
         std::string("ab\0", 3) + "ab" + tokyo},  // behind a zero byte: none
        {std::string(20, 'x') + "Q", std::string(25, 'x') + "Q"},
        {"(Q|\xB1)*" + tokyo, "QQ\xB1Q" + tokyo},
    };
    for (const Case& c : cases) {
        TAWKStr re;
        re.SetRegExp(c.Pattern);
        const std::pair<int, int> want =
            PlainMatch(re, c.Text);  // the routines as their definitions read
        std::int32_t pos = 0, len = 0;
        re.Match(c.Text.c_str(), pos, len);
        EXPECT_EQ(std::make_pair(static_cast<int>(pos), static_cast<int>(len)), want)
            << Hex(c.Pattern) << " on " << Hex(c.Text);
        EXPECT_EQ(ViewMatch(re, c.Text), want) << Hex(c.Pattern) << " on " << Hex(c.Text);
        EXPECT_EQ(RunnerEntryMatch(re, c.Text, ReverseAtOnce), want)
            << Hex(c.Pattern) << " on " << Hex(c.Text);
    }
}

}  // namespace
