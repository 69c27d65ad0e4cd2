// When the clipboard monitor reads: the ticks at which TClipboardMonitor
// lets a read happen, for owners that answer, never answer or answer late,
// and for changes announced in between.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/clipboard_monitor.h"
#include "hex.h"

namespace {

struct ReadsCase {
    const char* name;
    int ticks;              // ticks 1 to `ticks`
    std::set<int> changes;  // the clipboard announces a change before these ticks
    int unanswered;         // the reads whose owner does not answer, before it does
    std::vector<int> reads;
};

void PrintTo(const ReadsCase& c, std::ostream* os)
{
    *os << c.name;
}

class Reads : public ::testing::TestWithParam<ReadsCase> {};

TEST_P(Reads, AtTheseTicks)
{
    const ReadsCase& c = GetParam();
    TClipboardMonitor monitor;
    std::vector<int> reads;
    for (int tick = 1; tick <= c.ticks; ++tick) {
        if (c.changes.count(tick) != 0) monitor.Changed();
        if (!monitor.ReadDue()) continue;
        reads.push_back(tick);
        monitor.Answered(static_cast<int>(reads.size()) > c.unanswered);
    }
    EXPECT_EQ(reads, c.reads);
}

constexpr int Never = 1000;

INSTANTIATE_TEST_SUITE_P(
    Cases, Reads,
    ::testing::Values(
        ReadsCase{"the first tick reads what is there", 50, {}, 0, {1}},
        ReadsCase{"each change is read once, at the next tick", 50, {5, 20, 21}, 0, {1, 5, 20, 21}},
        // waits of 10, 20, 40, 80, 160 ticks, then 300 (a minute) for good
        ReadsCase{"a silent owner is asked again, waiting twice as long",
                  1300,
                  {},
                  Never,
                  {1, 12, 33, 74, 155, 316, 617, 918, 1219}},
        ReadsCase{"an owner that answers late is read then, and no more", 100, {}, 2, {1, 12, 33}},
        ReadsCase{"a change asks at once and starts the waits again",
                  60,
                  {20},
                  Never,
                  {1, 12, 20, 31, 52}}),
    [](const auto& p) { return CaseName(p.index, p.param.name); });

}  // namespace
