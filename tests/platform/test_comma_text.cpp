#include <gtest/gtest.h>

#include "hex.h"
#include "platform/comma_text.h"
#include "platform/encoding.h"

namespace {

struct Case {
    const char* name;
    const char* text;  // UTF-8; converted to CP932 before splitting
    std::vector<std::string> items;
};

std::vector<std::string> ToCp932(const std::vector<std::string>& v)
{
    std::vector<std::string> out;
    for (const auto& s : v) out.push_back(Utf8ToCp932(s));
    return out;
}

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class CommaText : public ::testing::TestWithParam<Case> {};

TEST_P(CommaText, SplitsAsTheRulesSay)
{
    const Case& c = GetParam();
    EXPECT_EQ(SplitCommaText(Utf8ToCp932(c.text)), ToCp932(c.items)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommaText,
    ::testing::Values(Case{"blanks separate like commas", "a,b c,d", {"a", "b", "c", "d"}},
                      Case{"quoted item keeps comma and blank", "\"x, y\",z", {"x, y", "z"}},
                      Case{"trailing comma gives an empty item", "a,", {"a", ""}},
                      Case{"blanks only give no item", " \t\x01 ", {}},
                      Case{"empty text gives no item", "", {}},
                      Case{"blanks after a comma are skipped", "a,  b", {"a", "b"}},
                      Case{"two commas give an empty item", "a,,b", {"a", "", "b"}},
                      Case{"leading comma gives an empty first item", ",a", {"", "a"}},
                      Case{"doubled mark inside quotes", "\"a\"\"b\",c", {"a\"b", "c"}},
                      Case{"unclosed quote runs to the end", "\"ab c", {"ab c"}},
                      Case{"text after a closing mark is the next item", "\"ab\"cd", {"ab", "cd"}},
                      Case{"quote inside a plain item is ordinary", "a\"b", {"a\"b"}},
                      Case{"double-byte items", "か,カ,ｶ", {"か", "カ", "ｶ"}},
                      // dictionary rows that depend on exactly these rules
                      Case{"row 37: two quoted spaces", "\"　\",\" \"", {"　", " "}},
                      Case{"row 39: a doubled quotation mark", "\"\"\"\",”", {"\"", "”"}},
                      Case{"row 44: apostrophe", "',’", {"'", "’"}},
                      Case{"row 49: trailing empty item", "ー,～,ｰ,", {"ー", "～", "ｰ", ""}},
                      Case{"row 69: quoted comma", "\",\",､,、,，", {",", "､", "、", "，"}}),
    [](const auto& p) { return CaseName(p.index, p.param.name); });

TEST(CommaTextBytes, ANulIsAnOrdinaryByte)
{
    EXPECT_EQ(SplitCommaText(std::string("a\0b c", 5)),
              (std::vector<std::string>{std::string("a\0b", 3), "c"}));
}

TEST(CommaTextLimit, OnlyTheFirst4095BytesAreSplit)
{
    std::string text(4094, 'a');
    text += ",bcd";
    EXPECT_EQ(SplitCommaText(text), (std::vector<std::string>{std::string(4094, 'a'), ""}));
    std::string longItem(5000, 'x');
    EXPECT_EQ(SplitCommaText(longItem), (std::vector<std::string>{std::string(4095, 'x')}));
}

// The limit never cuts a double-byte character in two: a character whose
// trail byte lies beyond it is left out whole; one that ends at it stays.
TEST(CommaTextLimit, NeverInsideADoubleByteCharacter)
{
    const std::string tokyo = "\x93\x8C\x8B\x9E";  // 東京
    struct {
        std::size_t asciiBefore;
        std::string want;
    } cases[] = {
        {4094, std::string(4094, 'A')},               // 東 would be cut after its lead byte
        {4093, std::string(4093, 'A') + "\x93\x8C"},  // 東 ends at byte 4095
        {4091, std::string(4091, 'A') + tokyo},       // both fit
    };
    for (const auto& c : cases) {
        const std::string text = std::string(c.asciiBefore, 'A') + tokyo + "END";
        EXPECT_EQ(SplitCommaText(text), (std::vector<std::string>{c.want})) << c.asciiBefore;
    }
    // A trail byte that looks like a lead byte is no start of a character.
    const std::string trails = std::string(4093, 'A') + "\x81\x81\x81\x81";
    EXPECT_EQ(SplitCommaText(trails),
              (std::vector<std::string>{std::string(4093, 'A') + "\x81\x81"}));
}

}  // namespace
