// Building the flat tables of one DFA.
//
// The list lookup of a state is constant on every run of codes that contains
// no label boundary (a CharBegin or a CharEnd + 1 of any transition), so the
// codes 1 .. 0xFCFF fall into intervals, and intervals with the same column
// of targets (one per state) share one class. A text code is mapped to its
// class through a 256-entry table for single-byte codes and one 256-entry
// row per lead byte (equal rows shared), then `Next` is one array read.
// Because each column is taken from the list lookup itself, a label that lies
// inside a wider one of the same state (a literal "^" inside "."), where the
// first transition of the sorted list wins, keeps exactly that outcome.
#include "regexp/match_tables.h"

#include "regexp/interner.h"

#include "platform/mbcs.h"

#include <algorithm>
#include <unordered_map>

namespace {

bool IsLead(std::uint32_t b) { return IsDBCSLeadByte(static_cast<unsigned char>(b)); }

}  // namespace

TMatchTables::TMatchTables(const TRE_DFAState* StartState, REChar LHeadCode, REChar LTailCode,
                           std::size_t MaxTableEntries)
{
    Number(StartState);
    CopyLists(LHeadCode, LTailCode);
    MarkDead();
    BuildClasses(MaxTableEntries);
    BuildCanBegin();
    FStates.clear();
    FStates.shrink_to_fit();
}

// States are numbered in breadth-first order from the start state, which
// becomes 0; only reachable states matter to a run.
void TMatchTables::Number(const TRE_DFAState* start)
{
    std::unordered_map<const TRE_DFAState*, State> index;
    FStates.push_back(start);
    index.emplace(start, 0);
    for (std::size_t i = 0; i < FStates.size(); ++i) {
        for (const TRE_DFATrans* t = FStates[i]->TransList; t != nullptr; t = t->Next) {
            if (index.emplace(t->TransTo, static_cast<State>(FStates.size())).second)
                FStates.push_back(t->TransTo);
        }
    }
    FLists.resize(FStates.size());
    for (std::size_t i = 0; i < FStates.size(); ++i) {
        for (const TRE_DFATrans* t = FStates[i]->TransList; t != nullptr; t = t->Next)
            FLists[i].push_back({t->CharBegin, t->CharEnd, index.at(t->TransTo)});
    }
}

void TMatchTables::CopyLists(REChar LHeadCode, REChar LTailCode)
{
    const std::size_t n = FStates.size();
    FAccepted.resize(n);
    FHasTail.resize(n);
    FHeadNext.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const State s = static_cast<State>(i);
        FAccepted[i] = FStates[i]->Accepted != 0;
        FHasTail[i] = ListNext(s, LTailCode) != None;
        FHeadNext[i] = ListNext(s, LHeadCode);
    }
}

// A state is live when an accepting state or a state with a line-tail
// transition can be reached from it over any transitions. From a dead state
// a run can neither record a match nor pass the line-end test, so a run may
// stop as soon as it enters one; its targets are rewritten to `Dead`.
void TMatchTables::MarkDead()
{
    const std::size_t n = FLists.size();
    std::vector<std::vector<State>> into(n);
    for (std::size_t i = 0; i < n; ++i)
        for (const Trans& t : FLists[i])
            into[t.Target].push_back(static_cast<State>(i));
    std::vector<State> work;
    std::vector<std::uint8_t> dead(n, 1);  // until a live state is seen to follow
    for (std::size_t i = 0; i < n; ++i) {
        if (FAccepted[i] || FHasTail[i]) {
            dead[i] = 0;
            work.push_back(static_cast<State>(i));
        }
    }
    while (!work.empty()) {
        const State s = work.back();
        work.pop_back();
        for (State from : into[s]) {
            if (dead[from]) {
                dead[from] = 0;
                work.push_back(from);
            }
        }
    }
    for (auto& list : FLists)
        for (Trans& t : list)
            if (t.Target >= 0 && dead[t.Target])
                t.Target = Dead;
    for (State& h : FHeadNext)
        if (h >= 0 && dead[h])
            h = None;  // a run from a dead state matches nothing
}

TMatchTables::State TMatchTables::ListNext(State s, REChar ch) const noexcept
{
    for (const Trans& t : FLists[s]) {
        if (t.CharBegin > ch)
            return None;
        if (t.CharEnd >= ch)
            return t.Target;
    }
    return None;
}

// The lookup of state s at the first code of every interval, appended to
// Cells as (interval, s, target) where it is not None. A state whose labels
// that start within text codes are pairwise disjoint (and so ascending)
// visits only the intervals its labels cover, found by binary search: a
// compile's columns are mostly None, and an expression of thousands of
// words has thousands of intervals. Other states (a literal "^" inside ".")
// ask the list at every interval.
void TMatchTables::SweepState(State s, const std::vector<std::uint32_t>& cuts, std::vector<Cell>& Cells) const
{
    const std::vector<Trans>& list = FLists[s];
    const std::size_t intervals = cuts.size() - 1;
    std::size_t m = 0;
    bool disjoint = true;
    while (m < list.size() && list[m].CharBegin <= RE_MaxTextCode) {
        if (m > 0 && list[m].CharBegin <= list[m - 1].CharEnd)
            disjoint = false;
        ++m;
    }
    if (!disjoint) {
        for (std::size_t k = 0; k < intervals; ++k)
            if (const State t = ListNext(s, static_cast<REChar>(cuts[k])); t != None)
                Cells.push_back({static_cast<std::uint32_t>(k), s, t});
        return;
    }
    const auto first = [&cuts](std::uint32_t code) {
        return static_cast<std::size_t>(std::lower_bound(cuts.begin(), cuts.end(), code) - cuts.begin());
    };
    for (std::size_t i = 0; i < m; ++i) {
        const std::size_t end = std::min(first(std::uint32_t{list[i].CharEnd} + 1), intervals);
        for (std::size_t k = first(list[i].CharBegin); k < end; ++k)
            Cells.push_back({static_cast<std::uint32_t>(k), s, list[i].Target});
    }
}

namespace {

// The columns of the intervals, each the (state, target) pairs other than
// None in state order, numbered so that equal columns share a class, in the
// order of the intervals: a counting sort of the cells by interval (stable,
// so each column stays in state order), then open addressing over the
// columns' hashes.
struct Columns {
    std::vector<std::pair<std::int32_t, std::int32_t>> Pairs;
    std::vector<std::uint32_t> Start;  // interval k's column: Pairs[Start[k] .. Start[k + 1])
    std::vector<std::uint16_t> ClassOf;  // per interval
    std::vector<std::uint32_t> First;    // per class: the first interval with its column

    template <class Cell>
    Columns(const std::vector<Cell>& cells, std::size_t intervals) : Pairs(cells.size()), Start(intervals + 1, 0)
    {
        for (const Cell& c : cells)
            ++Start[c.Interval + 1];
        for (std::size_t k = 0; k < intervals; ++k)
            Start[k + 1] += Start[k];
        std::vector<std::uint32_t> at(Start.begin(), Start.end() - 1);
        for (const Cell& c : cells)
            Pairs[at[c.Interval]++] = {c.S, c.T};
        Number(intervals);
    }
    const std::pair<std::int32_t, std::int32_t>* Begin(std::size_t k) const { return Pairs.data() + Start[k]; }
    const std::pair<std::int32_t, std::int32_t>* End(std::size_t k) const { return Pairs.data() + Start[k + 1]; }

private:
    std::uint64_t Hash(std::size_t k) const
    {
        std::uint64_t h = Start[k + 1] - Start[k];
        for (auto p = Begin(k); p != End(k); ++p)
            h = ((h << 7) | (h >> 57)) ^
                ((static_cast<std::uint64_t>(p->first) << 32 | static_cast<std::uint32_t>(p->second)) *
                 0x9E3779B97F4A7C15ull);
        return h;
    }
    void Number(std::size_t intervals)
    {
        std::size_t size = 64;
        while (size < 2 * intervals)
            size *= 2;
        std::vector<std::int32_t> slots(size, -1);  // class numbers
        ClassOf.resize(intervals);
        for (std::size_t k = 0; k < intervals; ++k) {
            for (std::size_t h = Hash(k) & (size - 1);; h = (h + 1) & (size - 1)) {
                if (slots[h] < 0) {
                    slots[h] = static_cast<std::int32_t>(First.size());
                    First.push_back(static_cast<std::uint32_t>(k));
                }
                const std::uint32_t j = First[static_cast<std::size_t>(slots[h])];
                if (std::equal(Begin(k), End(k), Begin(j), End(j))) {
                    ClassOf[k] = static_cast<std::uint16_t>(slots[h]);
                    break;
                }
            }
        }
    }
};

}  // namespace

void TMatchTables::BuildClasses(std::size_t MaxTableEntries)
{
    std::vector<std::uint32_t> cuts{1, 0x100, RE_MaxTextCode + 1u};
    for (const auto& list : FLists) {
        for (const Trans& t : list) {
            cuts.push_back(t.CharBegin);
            cuts.push_back(std::uint32_t{t.CharEnd} + 1);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    cuts.erase(std::remove_if(cuts.begin(), cuts.end(),
                              [](std::uint32_t c) { return c < 1 || c > RE_MaxTextCode + 1u; }),
               cuts.end());
    const std::size_t n = FLists.size();
    const std::size_t intervals = cuts.size() - 1;
    if (intervals * n > MaxTableEntries)
        return;  // list mode

    std::vector<Cell> cells;
    for (std::size_t s = 0; s < n; ++s)
        SweepState(static_cast<State>(s), cuts, cells);
    const Columns columns(cells, intervals);
    const std::vector<std::uint16_t>& intervalClass = columns.ClassOf;  // class of [cuts[k], cuts[k + 1])
    FClassCount = static_cast<std::int32_t>(columns.First.size());
    // Codes are visited in ascending order, so the interval holding each one
    // is found by walking on; cuts[0] is 1 and 0x100 is a cut.
    std::size_t at = 0;
    for (std::uint32_t b = 1; b < 256; ++b) {
        while (cuts[at + 1] <= b)
            ++at;
        FSingleClass[b] = intervalClass[at];
    }
    FSingleClass[0] = FSingleClass[1];  // code 0 is never looked up
    // A lead byte whose 256 codes lie in one interval has a uniform row;
    // those are shared by class, the others by content.
    std::vector<std::int32_t> uniformRow(static_cast<std::size_t>(FClassCount), -1);
    TREInterner<std::uint16_t> rows(256);
    std::vector<std::int32_t> rowOfId;  // FRows index of an interned row
    for (std::uint32_t lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLead(lead))
            continue;
        const std::uint32_t lo = lead * 256;
        while (cuts[at + 1] <= lo)
            ++at;
        std::size_t i = at;
        if (cuts[i + 1] > lo + 255) {
            std::int32_t& r = uniformRow[intervalClass[i]];
            if (r < 0) {
                r = static_cast<std::int32_t>(FRows.size());
                FRows.emplace_back();
                FRows.back().fill(intervalClass[i]);
            }
            FRowOfLead[lead] = static_cast<std::uint16_t>(r);
            continue;
        }
        std::array<std::uint16_t, 256> row{};
        for (std::uint32_t t = 0; t < 256; ++t) {
            while (cuts[i + 1] <= lo + t)
                ++i;
            row[t] = intervalClass[i];
        }
        const auto [id, added] = rows.Intern(row.data());
        if (added) {
            rowOfId.push_back(static_cast<std::int32_t>(FRows.size()));
            FRows.push_back(row);
        }
        FRowOfLead[lead] = static_cast<std::uint16_t>(rowOfId[static_cast<std::size_t>(id)]);
    }
    const std::size_t k = static_cast<std::size_t>(FClassCount);
    FNext.assign(n * k, None);
    for (std::size_t c = 0; c < k; ++c)
        for (auto p = columns.Begin(columns.First[c]); p != columns.End(columns.First[c]); ++p)
            FNext[static_cast<std::size_t>(p->first) * k + c] = p->second;
}

void TMatchTables::BuildCanBegin()
{
    auto live = [this](std::uint32_t code) { return Next(Start(), static_cast<REChar>(code)) >= 0; };
    // In table mode a row's answer is the same for every lead byte using it.
    std::vector<std::int8_t> rowLive(FRows.size(), -1);
    auto anyTrail = [&](std::uint32_t lead) {
        if (!FNext.empty()) {
            std::int8_t& r = rowLive[FRowOfLead[lead]];
            if (r < 0) {
                r = 0;
                for (std::uint32_t t = 1; t < 256 && r == 0; ++t)
                    r = FNext[FRows[FRowOfLead[lead]][t]] >= 0 ? 1 : 0;  // start state's row
            }
            return r != 0;
        }
        for (std::uint32_t t = 1; t < 256; ++t)
            if (live(lead * 256 + t))
                return true;
        return false;
    };
    for (std::uint32_t b = 1; b < 256; ++b)
        // A lead byte also counts alone, as the text's last byte.
        FCanBegin[b] = live(b) || (IsLead(b) && anyTrail(b));
}
