#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/mbcs.h"

namespace {

TEST(LeadByte, TheTwoRangesOfCodePage932)
{
    for (int b = 0; b < 256; ++b) {
        bool expected = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        EXPECT_EQ(IsDBCSLeadByte(static_cast<unsigned char>(b)), expected) << b;
    }
}

// The characters of each text as the zero-terminated readers step through
// it, and where characters start, as a walk from the first byte finds them.
TEST(DBCSStepping, ReadersAndBoundariesAgree)
{
    struct Case {
        std::string text;
        std::vector<std::uint16_t> codes;
    };
    const Case cases[] = {
        {"a\x82\xA0\xB1", {0x61, 0x82A0, 0xB1}},
        {"\x83\x41\x41", {0x8341, 0x41}},  // a trail byte "A"
        {"\x88\x9F\x81\x81\x81",
         {0x889F, 0x8181, 0x81}},  // trail bytes in the lead range; a lone lead at the end
        {"\x82", {0x82}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const auto* first = reinterpret_cast<const unsigned char*>(c.text.c_str());
        std::vector<std::uint16_t> codes;
        std::vector<bool> starts(c.text.size(), false);
        for (const unsigned char* p = first; *p != 0;) {
            starts[static_cast<std::size_t>(p - first)] = true;
            const std::size_t i = static_cast<std::size_t>(p - first);
            EXPECT_EQ(DBCSCharLength(p), DBCSCharLength(c.text, i)) << c.text << " at " << i;
            const unsigned char* q = p;
            codes.push_back(ReadDBCSChar(p));
            EXPECT_EQ(static_cast<std::size_t>(p - q), DBCSCharLength(q)) << c.text << " at " << i;
        }
        EXPECT_EQ(codes, c.codes) << c.text;
        for (std::size_t x = 0; x < c.text.size(); ++x)
            EXPECT_EQ(IsDBCSBoundary(first, first + x), starts[x]) << c.text << " at " << x;
    }
    // Only a terminator, not the end of a view, stops a lead byte short.
    EXPECT_EQ(DBCSCharLength(std::string_view("\x82\0", 2), 0), 2u);
    EXPECT_EQ(DBCSCharLength(reinterpret_cast<const unsigned char*>("\x82\0")), 1u);
}

// Read backward from any boundary to any later one, a text gives the
// characters the forward readers give, last first; random texts of bytes
// that lead, trail in the lead range, or stand alone, long runs of
// lead-range bytes among them.
TEST(DBCSStepping, BackwardReadsTheSameCharacters)
{
    const unsigned char bytes[] = {0x41, 0x0A, 0x82, 0xA0, 0x93, 0x8C, 0x81, 0xE0, 0xFC, 0xB1};
    std::mt19937 rng(932);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (std::size_t n = rng() % 24; n > 0; --n)
            text += static_cast<char>(bytes[rng() % (round % 2 == 0 ? 10 : 6)]);
        const auto* first = reinterpret_cast<const unsigned char*>(text.c_str());
        std::vector<const unsigned char*> starts;
        std::vector<std::uint16_t> codes;
        for (const unsigned char* p = first; *p != 0;) {
            starts.push_back(p);
            codes.push_back(ReadDBCSChar(p));
        }
        starts.push_back(first + text.size());
        for (std::size_t from = 0; from < starts.size(); ++from) {
            for (std::size_t end = from; end < starts.size(); ++end) {
                TDBCSBackward back(starts[from], starts[end]);
                for (std::size_t i = end; i > from; --i) {
                    ASSERT_FALSE(back.AtFrom());
                    ASSERT_EQ(back.Prev(), codes[i - 1])
                        << "text " << round << " character " << i - 1;
                    ASSERT_EQ(back.At(), starts[i - 1]);
                }
                EXPECT_TRUE(back.AtFrom());
            }
        }
    }
}

TEST(AnsiCase, OnlyAsciiLettersChange)
{
    EXPECT_EQ(AnsiUpperCase("abz{@`AZ"), "ABZ{@`AZ");
    EXPECT_EQ(AnsiLowerCase("ABZ[@`az"), "abz[@`az");
    EXPECT_EQ(AnsiUpperCase("\xB1\x82\xA0\x83\x61"), "\xB1\x82\xA0\x83\x41");  // byte-wise
}

TEST(Cp932, RoundTripsTheMicrosoftMapping)
{
    struct {
        const char* utf8;
        const char* cp932;
    } cases[] = {
        {"か", "\x82\xa9"}, {"ｶ", "\xb6"}, {"～", "\x81\x60"}, {"－", "\x81\x7c"},
        {"①", "\x87\x40"},  {"A", "A"},    {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
        EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
    }
}

TEST(Cp932, RefusesWhatCannotBeConvertedWhole)
{
    std::string out = "untouched";
    EXPECT_FALSE(TryUtf8ToCp932("a😀b", out));  // no CP932 code
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(TryUtf8ToCp932("\xff", out));   // not UTF-8
    EXPECT_FALSE(TryCp932ToUtf8("a\x82", out));  // lone lead byte at the end
    EXPECT_THROW(Utf8ToCp932("😀"), EConvertError);
    EXPECT_THROW(Cp932ToUtf8("\x82"), EConvertError);
    // iconv drops a tag character and calls the text converted.
    EXPECT_FALSE(TryUtf8ToCp932("a\U000E0041b", out));
    EXPECT_TRUE(out.empty());
}

std::string Utf8Of(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// Every character that CP932 stores as another, and what it comes back as.
// README's table lists the same.
struct TStoredChange {
    char32_t From;
    const char* To;
    const char* Cp932;
};
constexpr TStoredChange StoredChanges[] = {
    {0x00A2, "￠", "\x81\x91"}, {0x00A3, "￡", "\x81\x92"}, {0x00A5, "￥", "\x81\x8F"},
    {0x00AC, "￢", "\x81\xCA"}, {0x2014, "―", "\x81\x5C"},  {0x2016, "∥", "\x81\x61"},
    {0x203E, "￣", "\x81\x50"}, {0x2212, "－", "\x81\x7C"}, {0x301C, "～", "\x81\x60"},
};

// Every character of Unicode, one at a time: the table's characters are
// stored as the table says and reported, every other character CP932 holds
// comes back as itself, and a character it cannot hold is refused. The
// stored bytes read back as the reported text, and that text is stored as
// the same bytes again.
TEST(Cp932Stored, EveryCharacterOfUnicode)
{
    std::vector<char32_t> changed;
    int held = 0;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string utf8 = Utf8Of(c);
        TStoredText stored;
        std::string plain;
        const bool fits = TryUtf8ToCp932Stored(utf8, stored);
        ASSERT_EQ(fits, TryUtf8ToCp932(std::string(StoredFormOf(utf8)), plain)) << utf8;
        if (!fits) {
            EXPECT_TRUE(stored.Cp932.empty() && stored.Utf8.empty() && stored.Changes.empty());
            continue;
        }
        ++held;
        EXPECT_EQ(Cp932ToUtf8(stored.Cp932), stored.Utf8) << utf8;
        TStoredText again;
        ASSERT_TRUE(TryUtf8ToCp932Stored(stored.Utf8, again)) << utf8;
        EXPECT_EQ(again.Cp932, stored.Cp932) << utf8;
        EXPECT_TRUE(again.Changes.empty()) << utf8;
        if (stored.Utf8 == utf8) {
            EXPECT_TRUE(stored.Changes.empty()) << utf8;
            continue;
        }
        changed.push_back(c);
        ASSERT_EQ(stored.Changes.size(), 1u) << utf8;
        EXPECT_EQ(stored.Changes[0], (TCharChange{utf8, stored.Utf8}));
    }
    EXPECT_EQ(held, 9405);  // the characters of iconv's CP932 table
    std::vector<char32_t> listed;
    for (const TStoredChange& s : StoredChanges) {
        listed.push_back(s.From);
        TStoredText stored;
        ASSERT_TRUE(TryUtf8ToCp932Stored(Utf8Of(s.From), stored));
        EXPECT_EQ(stored.Cp932, s.Cp932) << s.To;
        EXPECT_EQ(stored.Utf8, s.To);
    }
    EXPECT_EQ(changed, listed);
}

// In a text, each change is reported where it stands and the rest is kept;
// the text that comes back is what the bytes read as.
TEST(Cp932Stored, ReportsEachChangeInOrder)
{
    TStoredText stored;
    ASSERT_TRUE(TryUtf8ToCp932Stored("10時〜12時 ¥500‾\\~〜", stored));
    EXPECT_EQ(stored.Utf8, "10時～12時 ￥500￣\\~～");
    EXPECT_EQ(Cp932ToUtf8(stored.Cp932), stored.Utf8);
    const std::vector<TCharChange> changes = {{"〜", "～"}, {"¥", "￥"}, {"‾", "￣"}, {"〜", "～"}};
    EXPECT_EQ(stored.Changes, changes);
    ASSERT_TRUE(TryUtf8ToCp932Stored("東京", stored));
    EXPECT_EQ(stored.Utf8, "東京");
    EXPECT_TRUE(stored.Changes.empty());
    for (const char* refused : {"a😀b", "x한", "\xC2", "a\U000E0041b", "¥\xFF"}) {
        EXPECT_FALSE(TryUtf8ToCp932Stored(refused, stored)) << refused;
        EXPECT_TRUE(stored.Cp932.empty() && stored.Utf8.empty() && stored.Changes.empty());
    }
}

}  // namespace
