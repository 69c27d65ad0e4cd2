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

#include <algorithm>
#include <span>

#include "platform/mbcs.h"
#include "regexp/interner.h"

namespace {

bool IsLead(std::uint32_t b)
{
    return IsDBCSLeadByte(static_cast<unsigned char>(b));
}

}  // namespace

TMatchTables::TMatchTables(const TRE_DFAState* StartState, Sizes Expected, REChar LHeadCode,
                           REChar LTailCode, std::size_t MaxTableEntries)
{
    Number(StartState, Expected);
    CopyLists(LHeadCode, LTailCode);
    MarkDead();
    const Intervals in = Cut();
    const std::vector<std::uint32_t>& cuts = in.Cuts;
    std::vector<std::uint16_t> intervalClass;
    if ((cuts.size() - 1) * FAccepted.size() <= MaxTableEntries) {
        intervalClass = BuildClasses(in);
        BuildRows(cuts, intervalClass);
    }
    BuildCanBegin(in);
    if (UsesTable()) {
        // Only the list mode walks the lists once they are built.
        std::vector<Trans>().swap(FTrans);
        std::vector<std::uint32_t>().swap(FListStart);
    }
}

// States are numbered in breadth-first order from the start state, which
// becomes 0; only reachable states matter to a run. Each state's list is
// copied as it is reached, so the lists lie in state order.
void TMatchTables::Number(const TRE_DFAState* start, Sizes Expected)
{
    std::vector<const TRE_DFAState*> states;
    states.reserve(Expected.States);
    FAccepted.reserve(Expected.States);
    FListStart.reserve(Expected.States + 1);
    FTrans.reserve(Expected.Transitions);
    // The states' addresses, numbered in the order first met.
    TREInterner<std::uintptr_t> numbers(1);
    const auto number = [&numbers, &states](const TRE_DFAState* s) {
        const auto address = reinterpret_cast<std::uintptr_t>(s);
        const auto [id, added] = numbers.Intern(&address);
        if (added) states.push_back(s);
        return static_cast<State>(id);
    };
    number(start);
    for (std::size_t i = 0; i < states.size(); ++i) {
        FListStart.push_back(static_cast<std::uint32_t>(FTrans.size()));
        FAccepted.push_back(states[i]->Accepted != 0);
        for (const TRE_DFATrans* t = states[i]->TransList; t != nullptr; t = t->Next)
            FTrans.push_back({t->CharBegin, t->CharEnd, number(t->TransTo)});
    }
    FListStart.push_back(static_cast<std::uint32_t>(FTrans.size()));
}

void TMatchTables::CopyLists(REChar LHeadCode, REChar LTailCode)
{
    const std::size_t n = FAccepted.size();
    FHasTail.resize(n);
    FHeadNext.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const State s = static_cast<State>(i);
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
    const std::size_t n = FAccepted.size();
    // The transitions into each state, by source: into[intoStart[t] .. intoStart[t + 1]).
    std::vector<std::uint32_t> intoStart(n + 1, 0);
    for (const Trans& t : FTrans) ++intoStart[static_cast<std::size_t>(t.Target) + 1];
    for (std::size_t i = 0; i < n; ++i) intoStart[i + 1] += intoStart[i];
    std::vector<State> into(FTrans.size());
    std::vector<std::uint32_t> at(intoStart.begin(), intoStart.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
        for (std::uint32_t j = FListStart[i]; j < FListStart[i + 1]; ++j)
            into[at[static_cast<std::size_t>(FTrans[j].Target)]++] = static_cast<State>(i);
    std::vector<State> work;
    work.reserve(n);
    std::vector<std::uint8_t> dead(n, 1);  // until a live state is seen to follow
    for (std::size_t i = 0; i < n; ++i) {
        if (FAccepted[i] || FHasTail[i]) {
            dead[i] = 0;
            work.push_back(static_cast<State>(i));
        }
    }
    while (!work.empty()) {
        const auto s = static_cast<std::size_t>(work.back());
        work.pop_back();
        for (std::uint32_t j = intoStart[s]; j < intoStart[s + 1]; ++j) {
            if (dead[static_cast<std::size_t>(into[j])]) {
                dead[static_cast<std::size_t>(into[j])] = 0;
                work.push_back(into[j]);
            }
        }
    }
    for (Trans& t : FTrans)
        if (t.Target >= 0 && dead[static_cast<std::size_t>(t.Target)]) t.Target = Dead;
    for (State& h : FHeadNext)
        if (h >= 0 && dead[static_cast<std::size_t>(h)])
            h = None;  // a run from a dead state matches nothing
}

TMatchTables::State TMatchTables::ListNext(State s, REChar ch) const noexcept
{
    const auto i = static_cast<std::size_t>(s);
    for (std::uint32_t j = FListStart[i]; j < FListStart[i + 1]; ++j) {
        const Trans& t = FTrans[j];
        if (t.CharBegin > ch) return None;
        if (t.CharEnd >= ch) return t.Target;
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
void TMatchTables::SweepState(State s, const Intervals& In, std::vector<Cell>& Cells) const
{
    const std::vector<std::uint32_t>& cuts = In.Cuts;
    const auto i0 = static_cast<std::size_t>(s);
    const std::span<const Trans> list(FTrans.data() + FListStart[i0],
                                      FListStart[i0 + 1] - FListStart[i0]);
    const std::size_t intervals = cuts.size() - 1;
    std::size_t m = 0;
    bool disjoint = true;
    while (m < list.size() && list[m].CharBegin <= RE_MaxTextCode) {
        if (m > 0 && list[m].CharBegin <= list[m - 1].CharEnd) disjoint = false;
        ++m;
    }
    if (!disjoint) {
        for (std::size_t k = 0; k < intervals; ++k)
            if (const State t = ListNext(s, static_cast<REChar>(cuts[k])); t != None)
                Cells.push_back({static_cast<std::uint32_t>(k), s, t});
        return;
    }
    for (std::size_t i = 0, j = FListStart[i0]; i < m; ++i, ++j) {
        const std::size_t end = std::min<std::size_t>(In.Bounds[2 * j + 1], intervals);
        for (std::size_t k = In.Bounds[2 * j]; k < end; ++k)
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
    std::vector<std::uint32_t> Start;    // interval k's column: Pairs[Start[k] .. Start[k + 1])
    std::vector<std::uint16_t> ClassOf;  // per interval
    std::vector<std::uint32_t> First;    // per class: the first interval with its column

    template <class Cell>
    Columns(const std::vector<Cell>& cells, std::size_t intervals)
        : Pairs(cells.size()), Start(intervals + 1, 0)
    {
        for (const Cell& c : cells) ++Start[c.Interval + 1];
        for (std::size_t k = 0; k < intervals; ++k) Start[k + 1] += Start[k];
        std::vector<std::uint32_t> at(Start.begin(), Start.end() - 1);
        for (const Cell& c : cells) Pairs[at[c.Interval]++] = {c.S, c.T};
        Number(intervals);
    }
    const std::pair<std::int32_t, std::int32_t>* Begin(std::size_t k) const
    {
        return Pairs.data() + Start[k];
    }
    const std::pair<std::int32_t, std::int32_t>* End(std::size_t k) const
    {
        return Pairs.data() + Start[k + 1];
    }

private:
    std::uint64_t Hash(std::size_t k) const
    {
        std::uint64_t h = Start[k + 1] - Start[k];
        for (auto p = Begin(k); p != End(k); ++p)
            h = ((h << 7) | (h >> 57)) ^ ((static_cast<std::uint64_t>(p->first) << 32 |
                                           static_cast<std::uint32_t>(p->second)) *
                                          0x9E3779B97F4A7C15ull);
        return h;
    }
    void Number(std::size_t intervals)
    {
        std::size_t size = 64;
        while (size < 2 * intervals) size *= 2;
        std::vector<std::int32_t> slots(size, -1);  // class numbers
        ClassOf.resize(intervals);
        First.reserve(intervals);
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

// One sort of every label boundary, each with its place (code << 32 | what:
// 2j or 2j + 1 for transition j's boundaries, Fixed for the cuts every
// table has), gives both the cuts and each boundary's first cut at or above it.
TMatchTables::Intervals TMatchTables::Cut() const
{
    constexpr std::uint32_t Fixed = 0xFFFFFFFF;
    std::vector<std::uint64_t> keys;
    keys.reserve(3 + 2 * FTrans.size());
    for (const std::uint64_t c : {1u, 0x100u, RE_MaxTextCode + 1u}) keys.push_back(c << 32 | Fixed);
    for (std::size_t j = 0; j < FTrans.size(); ++j) {
        keys.push_back(std::uint64_t{FTrans[j].CharBegin} << 32 | (2 * j));
        keys.push_back((std::uint64_t{FTrans[j].CharEnd} + 1) << 32 | (2 * j + 1));
    }
    std::sort(keys.begin(), keys.end());
    Intervals in;
    in.Cuts.reserve(keys.size());
    in.Bounds.resize(2 * FTrans.size());
    for (const std::uint64_t key : keys) {
        const auto code = static_cast<std::uint32_t>(key >> 32);
        const auto what = static_cast<std::uint32_t>(key);
        if (code >= 1 && code <= RE_MaxTextCode + 1u && (in.Cuts.empty() || in.Cuts.back() != code))
            in.Cuts.push_back(code);
        if (what != Fixed)
            in.Bounds[what] = static_cast<std::uint32_t>(
                !in.Cuts.empty() && in.Cuts.back() == code ? in.Cuts.size() - 1 : in.Cuts.size());
    }
    return in;
}

std::vector<std::uint16_t> TMatchTables::BuildClasses(const Intervals& In)
{
    const std::vector<std::uint32_t>& cuts = In.Cuts;
    const std::size_t n = FAccepted.size();
    const std::size_t intervals = cuts.size() - 1;
    std::vector<Cell> cells;
    cells.reserve(FTrans.size());
    for (std::size_t s = 0; s < n; ++s) SweepState(static_cast<State>(s), In, cells);
    Columns columns(cells, intervals);
    FClassCount = static_cast<std::int32_t>(columns.First.size());
    // Codes are visited in ascending order; cuts[0] is 1 and 0x100 is a cut.
    for (std::size_t k = 0; cuts[k] < 0x100; ++k)
        std::fill(FSingleClass.begin() + cuts[k], FSingleClass.begin() + cuts[k + 1],
                  columns.ClassOf[k]);
    FSingleClass[0] = FSingleClass[1];  // code 0 is never looked up
    const std::size_t k = static_cast<std::size_t>(FClassCount);
    FNext.assign(n * k, None);
    for (std::size_t c = 0; c < k; ++c)
        for (auto p = columns.Begin(columns.First[c]); p != columns.End(columns.First[c]); ++p)
            FNext[static_cast<std::size_t>(p->first) * k + c] = p->second;
    return std::move(columns.ClassOf);
}

// The row of a lead byte whose 256 codes lie in one interval is uniform;
// those are shared by class. Any other row is shared by content, found by its
// runs of one class (the first trail byte of each run and its class), which
// are equal exactly when the rows are; rows are numbered as first met.
void TMatchTables::BuildRows(const std::vector<std::uint32_t>& cuts,
                             const std::vector<std::uint16_t>& intervalClass)
{
    struct Row {
        std::int32_t Uniform;  // its class, or -1 for a row of runs
        std::uint32_t RunsBegin, RunsEnd;
    };
    constexpr std::size_t LeadBytes = 60;  // 0x81-0x9F and 0xE0-0xFC: at most one row each
    std::vector<Row> rows;
    rows.reserve(LeadBytes);
    std::vector<std::uint32_t> runs;  // first trail << 16 | class
    runs.reserve(4 * LeadBytes);
    std::vector<std::int32_t> uniformRow(static_cast<std::size_t>(FClassCount), -1);
    const auto equalRuns = [&runs](const Row& r, std::uint32_t begin, std::uint32_t end) {
        return r.Uniform < 0 && std::equal(runs.begin() + r.RunsBegin, runs.begin() + r.RunsEnd,
                                           runs.begin() + begin, runs.begin() + end);
    };
    std::size_t at = 0;
    for (std::uint32_t lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLead(lead)) continue;
        const std::uint32_t lo = lead * 256;
        while (cuts[at + 1] <= lo) ++at;
        if (cuts[at + 1] > lo + 255) {
            std::int32_t& r = uniformRow[intervalClass[at]];
            if (r < 0) {
                r = static_cast<std::int32_t>(rows.size());
                rows.push_back({intervalClass[at], 0, 0});
            }
            FRowOfLead[lead] = static_cast<std::uint16_t>(r);
            continue;
        }
        const auto begin = static_cast<std::uint32_t>(runs.size());
        for (std::size_t i = at; cuts[i] <= lo + 255; ++i)  // the last cut lies above every code
            if (runs.size() == begin || (runs.back() & 0xFFFF) != intervalClass[i])
                runs.push_back((std::max(cuts[i], lo) - lo) << 16 | intervalClass[i]);
        const auto end = static_cast<std::uint32_t>(runs.size());
        const auto same = static_cast<std::size_t>(
            std::find_if(rows.begin(), rows.end(),
                         [&](const Row& r) { return equalRuns(r, begin, end); }) -
            rows.begin());
        if (same < rows.size())
            runs.resize(begin);
        else
            rows.push_back({-1, begin, end});
        FRowOfLead[lead] = static_cast<std::uint16_t>(same);
    }
    FRows.resize(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::array<std::uint16_t, 256>& row = FRows[r];
        if (rows[r].Uniform >= 0) {
            row.fill(static_cast<std::uint16_t>(rows[r].Uniform));
            continue;
        }
        for (std::uint32_t j = rows[r].RunsBegin; j < rows[r].RunsEnd; ++j) {
            const std::uint32_t to = j + 1 < rows[r].RunsEnd ? runs[j + 1] >> 16 : 256;
            std::fill(row.begin() + (runs[j] >> 16), row.begin() + to,
                      static_cast<std::uint16_t>(runs[j] & 0xFFFF));
        }
    }
}

// From the intervals: a byte can begin a match when its single code leaves
// the start state towards a live state, and a lead byte also when one of its
// 255 characters with a trail byte does (it counts alone as well, as the
// text's last byte).
void TMatchTables::BuildCanBegin(const Intervals& In)
{
    const std::vector<std::uint32_t>& cuts = In.Cuts;
    std::vector<Cell> cells;
    SweepState(Start(), In, cells);
    for (const Cell& c : cells) {
        if (c.T < 0) continue;
        const std::uint32_t first = cuts[c.Interval];
        const std::uint32_t last = cuts[c.Interval + 1] - 1;
        for (std::uint32_t b = first; b <= last && b < 0x100; ++b) FCanBegin[b] = 1;
        for (std::uint32_t lead = std::max(first, 0x100u) >> 8; lead <= (last >> 8); ++lead)
            if (IsLead(lead) && std::max(first, lead * 256 + 1) <= std::min(last, lead * 256 + 255))
                FCanBegin[lead] = 1;
    }
}
