// When the clipboard monitor reads: the ticks at which TClipboardMonitor
// lets a read happen, for owners that answer, never answer (also while they
// take the clipboard again and again) or answer late, and for other owners
// taking over.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "app/clipboard_monitor.h"
#include "hex.h"

namespace {

using TOwner = TClipboardMonitor::TOwner;

// Before a tick: an owner takes the clipboard (which announces a change),
// or a silent owner's answer comes late (and it answers from then on).
struct Event {
    enum { Take, Late } What;
    TOwner Owner;
};

struct ReadsCase {
    const char* name;
    int ticks;                         // ticks 1 to `ticks`; owner 1 holds the clipboard first
    std::multimap<int, Event> events;  // before these ticks
    std::set<TOwner> silent;           // owners that do not answer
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
    std::set<TOwner> silent = c.silent;
    TClipboardMonitor monitor;
    TOwner owner = 1;
    std::vector<int> reads;
    for (int tick = 1; tick <= c.ticks; ++tick) {
        const auto [from, to] = c.events.equal_range(tick);
        for (auto it = from; it != to; ++it) {
            const Event& e = it->second;
            if (e.What == Event::Take) {
                owner = e.Owner;
                monitor.Changed();
            } else {
                silent.erase(e.Owner);
                monitor.AnsweredLate();
            }
        }
        if (!monitor.ReadDue([&owner] { return owner; })) continue;
        reads.push_back(tick);
        monitor.Answered(silent.count(owner) == 0);
    }
    EXPECT_EQ(reads, c.reads);
}

// An owner that takes the clipboard at every tick from tick `from` on.
std::multimap<int, Event> TakesFrom(int from, int to, TOwner owner)
{
    std::multimap<int, Event> takes;
    for (int tick = from; tick <= to; ++tick) takes.insert({tick, Event{Event::Take, owner}});
    return takes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reads,
    ::testing::Values(
        ReadsCase{"the first tick reads what is there", 50, {}, {}, {1}},
        ReadsCase{"each change is read once, at the next tick, also from the same owner",
                  50,
                  {{5, {Event::Take, 2}}, {20, {Event::Take, 2}}, {21, {Event::Take, 3}}},
                  {},
                  {1, 5, 20, 21}},
        ReadsCase{"a silent owner is not asked again, however often it takes the clipboard",
                  300,
                  TakesFrom(2, 300, 1),
                  {1},
                  {1}},
        ReadsCase{"another owner after a silent one is read, and the silent one again after it",
                  60,
                  {{5, {Event::Take, 1}},
                   {10, {Event::Take, 2}},
                   {15, {Event::Take, 1}},
                   {20, {Event::Take, 1}},
                   {30, {Event::Take, 2}}},
                  {1},
                  {1, 10, 15, 30}},
        ReadsCase{"an owner whose answer comes late is asked again then",
                  60,
                  {{3, {Event::Take, 1}}, {7, {Event::Late, 1}}, {12, {Event::Take, 1}}},
                  {1},
                  {1, 7, 12}},
        ReadsCase{"a late answer after an answered read reads nothing",
                  30,
                  {{10, {Event::Late, 2}}},
                  {},
                  {1}}),
    [](const auto& p) { return CaseName(p.index, p.param.name); });

// The owner is a question to the display server: asked only when a change
// waits to be read, never at a tick with nothing to read.
TEST(Reads, OwnerAskedOnlyForAChange)
{
    TClipboardMonitor monitor;
    int asked = 0;
    const auto owner = [&asked] {
        ++asked;
        return TOwner{7};
    };
    for (int tick = 1; tick <= 20; ++tick)
        if (monitor.ReadDue(owner)) monitor.Answered(true);
    monitor.Changed();
    for (int tick = 1; tick <= 20; ++tick)
        if (monitor.ReadDue(owner)) monitor.Answered(true);
    EXPECT_EQ(asked, 2);
}

}  // namespace
