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

#include "platform/mbcs.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace {

// The highest code a text can produce: lead 0xFC, trail 0xFF.
constexpr std::uint32_t MaxTextCode = 0xFCFF;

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
    BuildFilter();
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
    FDead.assign(n, 1);
    for (std::size_t i = 0; i < n; ++i) {
        if (FAccepted[i] || FHasTail[i]) {
            FDead[i] = 0;
            work.push_back(static_cast<State>(i));
        }
    }
    while (!work.empty()) {
        const State s = work.back();
        work.pop_back();
        for (State from : into[s]) {
            if (FDead[from]) {
                FDead[from] = 0;
                work.push_back(from);
            }
        }
    }
    for (auto& list : FLists)
        for (Trans& t : list)
            if (t.Target >= 0 && FDead[t.Target])
                t.Target = Dead;
    for (State& h : FHeadNext)
        if (h >= 0 && FDead[h])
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

void TMatchTables::BuildClasses(std::size_t MaxTableEntries)
{
    std::vector<std::uint32_t> cuts{1, 0x100, MaxTextCode + 1};
    for (const auto& list : FLists) {
        for (const Trans& t : list) {
            cuts.push_back(t.CharBegin);
            cuts.push_back(std::uint32_t{t.CharEnd} + 1);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    cuts.erase(std::remove_if(cuts.begin(), cuts.end(),
                              [](std::uint32_t c) { return c < 1 || c > MaxTextCode + 1; }),
               cuts.end());
    const std::size_t n = FLists.size();
    if ((cuts.size() - 1) * n > MaxTableEntries)
        return;  // list mode

    std::vector<std::uint16_t> intervalClass;  // class of [cuts[i], cuts[i + 1])
    std::map<std::vector<State>, std::uint16_t> classes;
    std::vector<const std::vector<State>*> columns;
    std::vector<State> column(n);
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        for (std::size_t s = 0; s < n; ++s)
            column[s] = ListNext(static_cast<State>(s), static_cast<REChar>(cuts[k]));
        auto [it, added] = classes.emplace(column, static_cast<std::uint16_t>(classes.size()));
        if (added)
            columns.push_back(&it->first);
        intervalClass.push_back(it->second);
    }
    // The interval holding `code` (1 .. MaxTextCode); cuts[0] is 1.
    auto intervalOf = [&cuts](std::uint32_t code) {
        return static_cast<std::size_t>(std::upper_bound(cuts.begin(), cuts.end(), code) - cuts.begin()) - 1;
    };

    FClassCount = static_cast<std::int32_t>(columns.size());
    for (std::uint32_t b = 1; b < 256; ++b)
        FSingleClass[b] = intervalClass[intervalOf(b)];
    FSingleClass[0] = FSingleClass[1];  // code 0 is never looked up
    // A lead byte whose 256 codes lie in one interval has a uniform row;
    // those are shared by class, the others by content.
    std::map<std::uint16_t, std::uint16_t> uniformRows;
    std::map<std::array<std::uint16_t, 256>, std::uint16_t> rows;
    for (std::uint32_t lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLead(lead))
            continue;
        const std::uint32_t lo = lead * 256;
        std::size_t i = intervalOf(lo);
        if (cuts[i + 1] > lo + 255) {
            auto [it, added] = uniformRows.emplace(intervalClass[i], static_cast<std::uint16_t>(FRows.size()));
            if (added) {
                FRows.emplace_back();
                FRows.back().fill(intervalClass[i]);
            }
            FRowOfLead[lead] = it->second;
            continue;
        }
        std::array<std::uint16_t, 256> row{};
        for (std::uint32_t t = 0; t < 256; ++t) {
            while (cuts[i + 1] <= lo + t)
                ++i;
            row[t] = intervalClass[i];
        }
        auto [it, added] = rows.emplace(row, static_cast<std::uint16_t>(FRows.size()));
        if (added)
            FRows.push_back(row);
        FRowOfLead[lead] = it->second;
    }
    FNext.resize(n * columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c)
        for (std::size_t s = 0; s < n; ++s)
            FNext[s * columns.size() + c] = (*columns[c])[s];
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

// Subset construction over the numbered states, with the start state added
// after every character: the character-level form of the filter, one row of
// ClassCount entries per set. A found set (one holding an accepting state)
// is never expanded. Returns nothing when the sets would exceed
// MaxSearchStates.
std::vector<std::int32_t> TMatchTables::BuildSearch(std::vector<std::uint8_t>& found) const
{
    const std::size_t k = static_cast<std::size_t>(FClassCount);
    std::map<std::vector<State>, std::int32_t> index;
    std::vector<std::vector<State>> sets{{Start()}};
    index.emplace(sets[0], 0);
    std::vector<std::int32_t> next;
    found.assign(1, 0);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        next.resize((i + 1) * k, 0);
        if (found[i])
            continue;  // its row is never read
        for (std::size_t c = 0; c < k; ++c) {
            std::vector<State> to{Start()};
            bool accepts = false;
            for (State s : sets[i]) {
                const State t = FNext[static_cast<std::size_t>(s) * k + c];
                if (t >= 0) {
                    to.push_back(t);
                    accepts = accepts || Accepted(t);
                }
            }
            std::sort(to.begin(), to.end());
            to.erase(std::unique(to.begin(), to.end()), to.end());
            auto [it, added] = index.emplace(to, static_cast<std::int32_t>(sets.size()));
            if (added) {
                if (sets.size() >= static_cast<std::size_t>(MaxSearchStates))
                    return {};
                sets.push_back(to);
                found.push_back(accepts ? 1 : 0);
            }
            next[i * k + c] = it->second;
        }
    }
    return next;
}

// The byte form of the search sets. Rows: one per search set at a character
// boundary, one per (set, kind of lead byte) after a lead byte, then found
// and end. Byte 0 leads to end (or, after a lead byte, to found when the lead
// byte alone as a single byte completes a match).
void TMatchTables::BuildFilter()
{
    if (FNext.empty() || Accepted(Start()))
        return;
    std::vector<std::uint8_t> found;
    const std::vector<std::int32_t> search = BuildSearch(found);
    if (search.empty())
        return;
    const std::size_t k = static_cast<std::size_t>(FClassCount);

    // Kinds of lead bytes: (row, single-byte class).
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::int32_t> leadKinds;
    std::array<std::int32_t, 256> kindOf{};
    std::vector<std::pair<std::uint16_t, std::uint16_t>> kinds;
    for (std::uint32_t b = 1; b < 256; ++b) {
        if (!IsLead(b))
            continue;
        const std::pair<std::uint16_t, std::uint16_t> key{FRowOfLead[b], FSingleClass[b]};
        auto [it, added] = leadKinds.emplace(key, static_cast<std::int32_t>(kinds.size()));
        if (added)
            kinds.push_back(key);
        kindOf[b] = it->second;
    }
    const std::size_t sets = found.size();
    const std::size_t rows = sets + sets * kinds.size() + 2;
    if (rows * 256 > MaxFilterEntries)
        return;
    const auto foundRow = static_cast<std::int32_t>(rows - 2), endRow = static_cast<std::int32_t>(rows - 1);
    auto offset = [](std::size_t row) { return static_cast<std::int32_t>(row * 256); };
    const std::int32_t foundOff = offset(static_cast<std::size_t>(foundRow));
    const std::int32_t endOff = offset(static_cast<std::size_t>(endRow));
    auto after = [&](std::size_t set, std::size_t cls) {
        const auto to = static_cast<std::size_t>(search[set * k + cls]);
        return found[to] ? foundOff : offset(to);
    };
    std::vector<std::int32_t> filter(rows * 256, endOff);
    for (std::size_t set = 0; set < sets; ++set) {
        if (found[set])
            continue;  // never entered: found sets lead to the found row
        for (std::uint32_t b = 1; b < 256; ++b) {
            filter[set * 256 + b] = IsLead(b) ? offset(sets + set * kinds.size() + static_cast<std::size_t>(kindOf[b]))
                                              : after(set, FSingleClass[b]);
        }
        for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
            const auto [row, single] = kinds[kind];
            const std::size_t at = (sets + set * kinds.size() + kind) * 256;
            // A lead byte before the terminator is a single byte.
            filter[at] = after(set, single) == foundOff ? foundOff : endOff;
            for (std::uint32_t t = 1; t < 256; ++t)
                filter[at + t] = after(set, FRows[row][t]);
        }
    }
    FFilter = std::move(filter);
    FFilterSpecial = foundOff;
    FFilterFound = foundOff;
}
