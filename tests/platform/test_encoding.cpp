#include "platform/encoding.h"
#include "platform/mbcs.h"

#include <gtest/gtest.h>

namespace {

TEST(LeadByte, TheTwoRangesOfCodePage932)
{
    for (int b = 0; b < 256; ++b) {
        bool expected = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        EXPECT_EQ(IsDBCSLeadByte(static_cast<unsigned char>(b)), expected) << b;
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
        {"①", "\x87\x40"}, {"A", "A"},       {"", ""},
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
    EXPECT_FALSE(TryUtf8ToCp932("\xff", out));  // not UTF-8
    EXPECT_FALSE(TryCp932ToUtf8("a\x82", out));  // lone lead byte at the end
    EXPECT_THROW(Utf8ToCp932("😀"), EConvertError);
    EXPECT_THROW(Cp932ToUtf8("\x82"), EConvertError);
}

}  // namespace
