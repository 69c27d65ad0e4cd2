// The existence filter: its dumps for small patterns, its invariants after
// every build, and its answer against the runs of the plain routines. Each
// test builds the filter of the component's tables itself, as the component
// does for a pattern without a required factor (one with a factor gets no
// filter).
#include <gtest/gtest.h>

#include <string>

#include "filter_dump.h"
#include "hex.h"
#include "pattern_gen.h"
#include "plain_matcher.h"
#include "platform/encoding.h"
#include "regexp/awk_str.h"

namespace {

struct DumpCase {
    std::string Pattern;
    const char* Dump;
};

void PrintTo(const DumpCase& c, std::ostream* os)
{
    *os << "pattern " << HexBrief(c.Pattern);
}

class FilterDump : public testing::TestWithParam<DumpCase> {};

TEST_P(FilterDump, BuildsTheRowsAndTheFastWay)
{
    TAWKStr re;
    re.SetRegExp(GetParam().Pattern);
    const auto filter = TMatchFilter::Build(re.CurrentTables());
    EXPECT_EQ(DumpFilter(filter.get()), GetParam().Dump);
    if (filter != nullptr) {
        EXPECT_EQ(CheckFilter(*filter), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilterDump,
    testing::Values(
        // one byte: the filter skips to it
        DumpCase{"a",
                 "00 | 01-60 62-80 a0-df fd-ff | 61 | 81-9f e0-fc; R0 E R0 F R2; R1 E E E E; R2 E "
                 "R0 R0 R0; "
                 "R3 E E E E; skip 61"},
        DumpCase{"ab",
                 "00 | 01-60 63-80 a0-df fd-ff | 61 | 62 | 81-9f e0-fc; R0 E R0 R1 R0 R3; R1 E R0 "
                 "R1 F R4; "
                 "R2 E E E E E; R3 E R0 R0 R0 R0; R4 E R0 R0 R0 R0; R5 E E E E E; skip 61"},
        // a double-byte character: after its lead byte (a kind of its own) only
        // its trail byte finds; the skip byte is the lead byte
        DumpCase{
            "\x82\xA0",
            "00 | 01-80 a1-df fd-ff | 81 83-9f e0-fc | 82 | a0; R0 E R0 R2 R3 R0; R1 E E E E E; "
            "R2 E R0 R0 R0 R0; R3 E R0 R0 R0 F; R4 E E E E E; R5 E E E E E; skip 82"},
        // "A" as the trail byte of "ア" (83 41) finds nothing
        DumpCase{
            "\x83\x41",
            "00 | 01-40 42-80 a0-df fd-ff | 41 | 81-82 84-9f e0-fc | 83; R0 E R0 R0 R2 R3; "
            "R1 E E E E E; R2 E R0 R0 R0 R0; R3 E R0 F R0 R0; R4 E E E E E; R5 E E E E E; skip 83"},
        // two start bytes: no skip, two bytes a step from the start row and the
        // row after a lead byte
        DumpCase{"a|b",
                 "00 | 01-60 63-80 a0-df fd-ff | 61-62 | 81-9f e0-fc; R0 E R0 F R2; R1 E E E E; "
                 "R2 E R0 R0 R0; R3 E E E E; pairs R0 R2"},
        // "." ends at FCFC: after the lead byte FC, the trail bytes FD-FF find nothing
        DumpCase{
            ".",
            "00 | 01-09 0b-0c 0e-80 a0-df | 0a 0d | 81-9f e0-fb | fc | fd-ff; R0 E F R0 R2 R3 F; "
            "R1 E E E E E E; R2 F F F F F F; R3 F F F F F R0; R4 E E E E E E; R5 E E E E E E; "
            "pairs R0 R2 R3"},
        // the start state accepts: every text matches, no filter
        DumpCase{"x*", "none"},
        // too many sets of live runs: no filter
        DumpCase{"(a|b)*a(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)", "none"}),
    [](const auto& p) { return CaseName(p.index, p.param.Pattern); });

// Random patterns, plain and widened, without anchors (their line rules are
// not the filter's): after every build the checks hold, and on random texts
// the filter accepts exactly where the plain routines find a match.
TEST(FilterRandom, ChecksHoldAndItAcceptsExactlyWhereARunMatches)
{
    TPatternGen gen(20261221,
                    {{"a",          "b",
                      "x",          "A",
                      "\x83\x41",   "\x82\xA0",
                      ".",          "[ab]",
                      "[^a]",       "[\x82\xA0-\x83\x41]",
                      "\\.",        "()",
                      "\\n",        "\\0",
                      "\x93\x8C",   "\x93\x8C\x8B\x9E",
                      "\x82\xAA",   "-",
                      "\x81\x5B",   "Tel",
                      "[^\x93\x8C]"},
                     {"a", "b", "x", "A", "\x83\x41", "\x82\xA0", "\x83", "\n", "\r", "\x93\x8C",
                      "\x8B\x9E", "\x93", "\xB1", "\xDE", "-", "\x81\x5B", "Tel", "\x82\xAA"},
                     10,
                     8});
    TAWKStr re;
    int filters = 0, accepted = 0, refused = 0, later = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string pattern = gen.Pattern(1 + i % 3);
        re.SetUseFuzzyCharDic(i % 3 == 0);
        re.SetRegExp(pattern);
        const auto filter = TMatchFilter::Build(re.CurrentTables());
        if (filter == nullptr) continue;
        ++filters;
        ASSERT_EQ(CheckFilter(*filter), "") << "pattern " << Hex(pattern);
        for (int k = 0; k < 20; ++k) {
            const std::string text = gen.Text();
            const auto* t = reinterpret_cast<const unsigned char*>(text.c_str());
            const bool accepts = filter->Accepts(t);
            const int start = PlainMatch(re, text).first;
            ASSERT_EQ(accepts, start != 0)
                << "pattern " << Hex(pattern) << (re.UseFuzzyCharDic() ? "(fuzzy) " : "") << "text "
                << Hex(text);
            // Where the runs may begin: no later than the leftmost match.
            if (accepts) {
                ASSERT_LE(filter->AcceptedFrom(t) - t, start - 1)
                    << "pattern " << Hex(pattern) << (re.UseFuzzyCharDic() ? "(fuzzy) " : "")
                    << "text " << Hex(text);
                later += filter->AcceptedFrom(t) > t ? 1 : 0;
            }
            (accepts ? accepted : refused) += 1;
        }
    }
    // The random cases reach filters and both answers, and runs that begin
    // past the text's start.
    EXPECT_GT(filters, 1000);
    EXPECT_GT(later, 1000);
    EXPECT_GT(accepted, 5000);
    EXPECT_GT(refused, 5000);
}

}  // namespace
