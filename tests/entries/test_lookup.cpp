// The lookup that Enter and re_match --list share, over the plain search and
// over the engine's fuzzy pattern as its predicate: which entry it finds
// from a start index, where in it, and that it tests the entries in order
// from there, each once, up to the hit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entries/lookup.h"
#include "hex.h"
#include "platform/encoding.h"
#include "regexp/awk_str.h"

namespace {

struct LookupCase {
    const char* name;
    std::vector<std::string> entries;  // UTF-8; a "\0" stays a NUL byte
    std::string text;
    bool fuzzy;
    std::int32_t start;
    std::int32_t index;  // -1: none found
    std::int32_t pos, len;
};

void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << c.name;
}

class Lookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(Lookup, FirstMatchFromTheStartIndex)
{
    const LookupCase& c = GetParam();
    TLightStrings list;
    for (const std::string& e : c.entries) list.Add(Utf8ToCp932(e));
    const std::string text = Utf8ToCp932(c.text);
    std::vector<const char*> tested;  // the entries the predicate was given
    std::optional<TEntryHit> hit;
    if (c.fuzzy) {
        TAWKStr re;
        re.SetUseFuzzyCharDic(true);
        re.SetRegExp(text);
        hit = FindEntry(
            list,
            [&](std::string_view entry, std::int32_t& pos, std::int32_t& len) {
                tested.push_back(entry.data());
                return re.MatchEntry(entry, pos, len) != 0;
            },
            c.start);
    } else {
        hit = FindEntry(list, text, c.start);
    }
    ASSERT_EQ(hit ? hit->Index : -1, c.index);
    if (hit) {
        EXPECT_EQ(hit->Pos, c.pos);
        EXPECT_EQ(hit->Len, c.len);
    }
    if (!c.fuzzy) return;
    const std::int32_t end = hit ? hit->Index + 1 : list.Count();
    ASSERT_EQ(static_cast<std::int32_t>(tested.size()), std::max(0, end - c.start));
    for (std::size_t k = 0; k < tested.size(); ++k)
        EXPECT_EQ(tested[k], list.View(c.start + static_cast<std::int32_t>(k)).data())
            << "test " << k;
}

const std::vector<std::string> Fruit{"apple", "grape", "pineapple"};

INSTANTIATE_TEST_SUITE_P(
    Cases, Lookup,
    ::testing::Values(
        // the repeat: each start index finds the next match, then none
        LookupCase{"plain from the top", Fruit, "apple", false, 0, 0, 1, 5},
        LookupCase{"plain from the second", Fruit, "apple", false, 1, 2, 5, 5},
        LookupCase{"plain at the end", Fruit, "apple", false, 3, -1, 0, 0},
        LookupCase{"plain past the end", Fruit, "apple", false, 7, -1, 0, 0},
        LookupCase{"fuzzy from the top", Fruit, "apple", true, 0, 0, 1, 5},
        LookupCase{"fuzzy from the second", Fruit, "apple", true, 1, 2, 5, 5},
        LookupCase{"fuzzy at the end", Fruit, "apple", true, 3, -1, 0, 0},
        LookupCase{"fuzzy past the end", Fruit, "apple", true, 7, -1, 0, 0},
        LookupCase{"fuzzy over an empty list", {}, "apple", true, 0, -1, 0, 0},
        // what each search takes the text for
        LookupCase{"plain: ASCII case folded", {"xx", "zAPPLEz"}, "apple", false, 0, 1, 2, 5},
        LookupCase{
            "plain: full width is another letter", {"ＡＢＣ", "abc"}, "ａｂｃ", false, 0, -1, 0, 0},
        LookupCase{"plain: a dot is a dot", {"abc", "xA.Cx"}, "a.c", false, 0, 1, 2, 3},
        LookupCase{"fuzzy: a dot is any character", {"xyz", "abc"}, "a.c", true, 0, 1, 1, 3},
        LookupCase{"fuzzy: half width finds full width",
                   {"ガイ", "ガイドブック"},
                   "ｶﾞｲﾄﾞ",
                   true,
                   0,
                   1,
                   1,
                   6},
        LookupCase{
            "fuzzy: x* matches the entry at the start", {"p", "q", "r"}, "x*", true, 1, 1, 1, 0},
        // an entry's bytes after a NUL: the plain search reads them, a
        // pattern stops at the NUL
        LookupCase{"plain: past a NUL", {std::string("a\0b", 3)}, "b", false, 0, 0, 3, 1},
        LookupCase{"fuzzy: not past a NUL", {std::string("a\0b", 3), "b"}, "b", true, 0, 1, 1, 1}),
    [](const auto& p) { return CaseName(p.index, p.param.name); });

}  // namespace
