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
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>

namespace {

bool IsLead(std::uint32_t b) { return IsDBCSLeadByte(static_cast<unsigned char>(b)); }

// Numbers distinct keys of one fixed width in the order they are first
// seen: open addressing over a flat copy of the keys. Compiles intern a few
// hundred columns, sets and byte signatures; ordered maps of vectors cost
// most of a compile there. A key type whose keys are mostly one value (the
// columns of the class table are mostly None) may name it: the hash then
// reads only the other entries, and keys of thousands of entries cost
// little more than their comparison.
template <class T>
class Interner {
public:
    explicit Interner(std::size_t Width, std::optional<T> Common = std::nullopt)
        : FWidth(Width), FCommon(Common), FSlots(64, -1)
    {
    }

    // The key's number, and whether it is new.
    std::pair<std::int32_t, bool> Intern(const T* key)
    {
        if ((static_cast<std::size_t>(FCount) + 1) * 2 > FSlots.size())
            Grow();
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t h = Hash(key) & mask;; h = (h + 1) & mask) {
            if (FSlots[h] < 0) {
                FSlots[h] = FCount;
                FKeys.insert(FKeys.end(), key, key + FWidth);
                return {FCount++, true};
            }
            if (std::equal(key, key + FWidth, Key(FSlots[h])))
                return {FSlots[h], false};
        }
    }
    // Valid until the next Intern.
    const T* Key(std::int32_t id) const { return FKeys.data() + static_cast<std::size_t>(id) * FWidth; }
    std::int32_t Count() const noexcept { return FCount; }

private:
    static constexpr std::uint64_t M = 0x9E3779B97F4A7C15ull;
    static std::uint64_t Mix(std::uint64_t h, std::uint64_t v, std::size_t i)
    {
        return ((h << 7) | (h >> 57)) ^ ((v + i) * M);
    }
    std::size_t Hash(const T* key) const
    {
        if (FCommon) {
            std::uint64_t h = FWidth;
            for (std::size_t i = 0; i < FWidth; ++i)
                if (key[i] != *FCommon)
                    h = Mix(h, static_cast<std::uint64_t>(key[i]), i);
            const std::uint64_t x = h * M;
            return static_cast<std::size_t>(x ^ (x >> 29));
        }
        // Four lanes that do not depend on each other, joined at the end.
        std::uint64_t h[4] = {FWidth, 1, 2, 3};
        std::size_t i = 0;
        for (; i + 4 <= FWidth; i += 4)
            for (std::size_t l = 0; l < 4; ++l)
                h[l] = Mix(h[l], static_cast<std::uint64_t>(key[i + l]), i);
        for (; i < FWidth; ++i)
            h[0] = Mix(h[0], static_cast<std::uint64_t>(key[i]), i);
        const std::uint64_t x = (h[0] * M) ^ (h[1] * (M + 2)) ^ (h[2] * (M + 4)) ^ (h[3] * (M + 6));
        return static_cast<std::size_t>(x ^ (x >> 29));
    }
    void Grow()
    {
        std::vector<std::int32_t> slots(FSlots.size() * 2, -1);
        const std::size_t mask = slots.size() - 1;
        for (std::int32_t id = 0; id < FCount; ++id) {
            std::size_t h = Hash(Key(id)) & mask;
            while (slots[h] >= 0)
                h = (h + 1) & mask;
            slots[h] = id;
        }
        FSlots = std::move(slots);
    }

    std::size_t FWidth;
    std::optional<T> FCommon;
    std::vector<std::int32_t> FSlots;
    std::vector<T> FKeys;
    std::int32_t FCount = 0;
};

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

// The lookup of state s at the first code of every interval, into columns
// that hold None already. A state whose labels that start within text codes
// are pairwise disjoint (and so ascending) writes only the intervals its
// labels cover, found by binary search: a compile's columns are mostly
// None, and an expression of thousands of words has thousands of intervals.
// Other states (a literal "^" inside ".") ask the list at every interval.
void TMatchTables::SweepState(State s, const std::vector<std::uint32_t>& cuts, std::vector<State>& columns) const
{
    const std::vector<Trans>& list = FLists[s];
    const std::size_t n = FLists.size();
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
            columns[k * n + static_cast<std::size_t>(s)] = ListNext(s, static_cast<REChar>(cuts[k]));
        return;
    }
    const auto first = [&cuts](std::uint32_t code) {
        return static_cast<std::size_t>(std::lower_bound(cuts.begin(), cuts.end(), code) - cuts.begin());
    };
    for (std::size_t i = 0; i < m; ++i) {
        const std::size_t end = std::min(first(std::uint32_t{list[i].CharEnd} + 1), intervals);
        for (std::size_t k = first(list[i].CharBegin); k < end; ++k)
            columns[k * n + static_cast<std::size_t>(s)] = list[i].Target;
    }
}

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

    // Interval k's column (one target per state) at columns[k * n].
    std::vector<State> columns(intervals * n, None);
    for (std::size_t s = 0; s < n; ++s)
        SweepState(static_cast<State>(s), cuts, columns);
    Interner<State> classes(n, None);
    std::vector<std::uint16_t> intervalClass(intervals);  // class of [cuts[k], cuts[k + 1])
    for (std::size_t k = 0; k < intervals; ++k)
        intervalClass[k] = static_cast<std::uint16_t>(classes.Intern(&columns[k * n]).first);
    FClassCount = classes.Count();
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
    Interner<std::uint16_t> rows(256);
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
    FNext.resize(n * k);
    for (std::size_t c = 0; c < k; ++c) {
        const State* column = classes.Key(static_cast<std::int32_t>(c));
        for (std::size_t s = 0; s < n; ++s)
            FNext[s * k + c] = column[s];
    }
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
// ClassCount entries per set. Sets are bit vectors over the states. A found
// set (one holding an accepting state) is never expanded. Returns nothing
// when the sets would exceed MaxSets.
//
// Every set holds the start state, so where none of a set's other members
// has a transition the set moves as the start set {start} does: its row is
// the start set's row, and only the classes that another member leaves by
// are worked out (in ascending order, so that sets are numbered as a
// column-by-column construction would number them). An expression of
// thousands of words has hundreds of classes, of which a set's other
// members leave by a few.
std::vector<std::int32_t> TMatchTables::BuildSearch(std::vector<std::uint8_t>& found, std::size_t MaxSets) const
{
    const std::size_t k = static_cast<std::size_t>(FClassCount);
    const std::size_t n = FLists.size();
    const std::size_t words = (n + 63) / 64;
    std::vector<std::vector<std::uint16_t>> leaves(n);  // the classes each state has a live target on
    for (std::size_t s = 1; s < n; ++s)
        for (std::size_t c = 0; c < k; ++c)
            if (FNext[s * k + c] >= 0)
                leaves[s].push_back(static_cast<std::uint16_t>(c));
    Interner<std::uint64_t> sets(words);
    std::vector<std::uint64_t> to(words, 0);
    to[0] = 1;  // the start state, number 0
    sets.Intern(to.data());
    found.assign(1, 0);
    std::vector<std::int32_t> next;
    std::vector<State> members;
    std::vector<std::uint8_t> touched(k);
    for (std::int32_t i = 0; i < sets.Count(); ++i) {
        next.resize(static_cast<std::size_t>(i + 1) * k, 0);
        if (found[static_cast<std::size_t>(i)])
            continue;  // its row is never read
        members.clear();
        const std::uint64_t* set = sets.Key(i);
        for (std::size_t w = 0; w < words; ++w)
            for (std::uint64_t bits = set[w]; bits != 0; bits &= bits - 1)
                members.push_back(static_cast<State>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))));
        std::int32_t* row = &next[static_cast<std::size_t>(i) * k];
        std::fill(touched.begin(), touched.end(), i == 0 ? 1 : 0);
        if (i > 0) {
            std::copy(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(k), row);
            for (State s : members)
                for (std::uint16_t c : leaves[static_cast<std::size_t>(s)])
                    touched[c] = 1;
        }
        for (std::size_t c = 0; c < k; ++c) {
            if (!touched[c])
                continue;
            std::fill(to.begin(), to.end(), 0);
            to[0] = 1;
            bool accepts = false;
            for (State s : members) {
                const State t = FNext[static_cast<std::size_t>(s) * k + c];
                if (t >= 0) {
                    to[static_cast<std::size_t>(t) / 64] |= std::uint64_t{1} << (t % 64);
                    accepts = accepts || Accepted(t);
                }
            }
            const auto [id, added] = sets.Intern(to.data());
            if (added) {
                if (static_cast<std::size_t>(sets.Count()) > MaxSets)
                    return {};
                found.push_back(accepts ? 1 : 0);
            }
            row[c] = id;
        }
    }
    return next;
}

// The byte form of the search sets. Rows: one per search set at a character
// boundary, one per (set, kind of lead byte) after a lead byte, then found
// and end. Byte 0 leads to end (or, after a lead byte, to found when the lead
// byte alone as a single byte completes a match). Columns: classes of bytes
// that act alike both as a first byte and as the trail of every kind of lead
// byte; byte 0 has its own.
void TMatchTables::BuildFilter()
{
    if (FNext.empty() || Accepted(Start()))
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
    // Rows whose trail bytes differ; a uniform row gives every trail the
    // same class.
    std::vector<std::int32_t> slotOfRow(FRows.size(), -1);
    std::vector<std::uint16_t> distinctRows;
    for (const auto& [row, single] : kinds) {
        const auto& r = FRows[row];
        if (slotOfRow[row] < 0 && std::any_of(r.begin(), r.end(), [&r](std::uint16_t c) { return c != r[0]; })) {
            slotOfRow[row] = static_cast<std::int32_t>(distinctRows.size());
            distinctRows.push_back(row);
        }
    }
    // A byte's signature: role (0 single, 1 lead, 2 the terminator), its
    // class or kind, then its class as the trail of each non-uniform row.
    const std::size_t sigWidth = 2 + distinctRows.size();
    Interner<std::uint16_t> byteClasses(sigWidth);
    std::array<std::uint8_t, 256> byteClass{};
    std::vector<std::uint16_t> sig(sigWidth, 0);
    sig[0] = 2;
    byteClass[0] = static_cast<std::uint8_t>(byteClasses.Intern(sig.data()).first);
    for (std::uint32_t b = 1; b < 256; ++b) {
        sig[0] = IsLead(b) ? 1 : 0;
        sig[1] = IsLead(b) ? static_cast<std::uint16_t>(kindOf[b]) : FSingleClass[b];
        for (std::size_t d = 0; d < distinctRows.size(); ++d)
            sig[2 + d] = FRows[distinctRows[d]][b];
        byteClass[b] = static_cast<std::uint8_t>(byteClasses.Intern(sig.data()).first);
    }
    const auto width = static_cast<std::size_t>(byteClasses.Count());
    // A filter of S sets has S + S * kinds + 2 rows of `width` entries; the
    // sets that fit in MaxFilterEntries bound the search, which so stops as
    // soon as its result could not be used.
    const std::size_t rowsThatFit = MaxFilterEntries / width;
    if (rowsThatFit < 3 + kinds.size())
        return;
    const std::size_t maxSets =
        std::min(static_cast<std::size_t>(MaxSearchStates), (rowsThatFit - 2) / (1 + kinds.size()));
    std::vector<std::uint8_t> found;
    const std::vector<std::int32_t> search = BuildSearch(found, maxSets);
    if (search.empty())
        return;
    FByteClass = byteClass;
    const std::size_t sets = found.size();
    const std::size_t rows = sets + sets * kinds.size() + 2;
    // Per column: its role and first-byte class or kind; per kind, the
    // class of each column as its trail.
    std::vector<std::uint16_t> role(width), first(width), trail(kinds.size() * width);
    for (std::size_t c = 0; c < width; ++c) {
        const std::uint16_t* g = byteClasses.Key(static_cast<std::int32_t>(c));
        role[c] = g[0];
        first[c] = g[1];
        for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
            const std::int32_t slot = slotOfRow[kinds[kind].first];
            trail[kind * width + c] = slot < 0 ? FRows[kinds[kind].first][0] : g[2 + slot];
        }
    }
    const std::size_t endColumn = FByteClass[0];
    auto offset = [width](std::size_t row) { return static_cast<std::int32_t>(row * width); };
    const std::int32_t foundOff = offset(rows - 2);
    const std::int32_t endOff = offset(rows - 1);
    // The row offset after set i reads a character of class c.
    std::vector<std::int32_t> after(sets * k);
    for (std::size_t i = 0; i < sets * k; ++i) {
        const auto to = static_cast<std::size_t>(search[i]);
        after[i] = found[to] ? foundOff : offset(to);
    }
    std::vector<std::int32_t> filter(rows * width, endOff);
    for (std::size_t set = 0; set < sets; ++set) {
        if (found[set])
            continue;  // never entered: found sets lead to the found row
        const std::int32_t* from = &after[set * k];
        const std::size_t leadRows = sets + set * kinds.size();
        std::int32_t* row = &filter[set * width];
        for (std::size_t c = 0; c < width; ++c)
            row[c] = role[c] == 1 ? offset(leadRows + first[c]) : from[first[c]];
        row[endColumn] = endOff;
        for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
            std::int32_t* pending = &filter[(leadRows + kind) * width];
            const std::uint16_t* cls = &trail[kind * width];
            for (std::size_t c = 0; c < width; ++c)
                pending[c] = from[cls[c]];
            // A lead byte before the terminator is a single byte.
            pending[endColumn] = from[kinds[kind].second] == foundOff ? foundOff : endOff;
        }
    }
    FFilter = std::move(filter);
    FFilterWidth = static_cast<std::int32_t>(width);
    FFilterSpecial = foundOff;
    FFilterFound = foundOff;
    ChooseSkipByte(sets, kindOf);
    if (FSkipByte < 0)
        BuildPairs(sets, kinds.size());
}

// The hot rows are the start row and the rows after a lead byte from it.
// Each entry is two steps of the filter; the terminator's column is never
// read, since pairs are taken only where both bytes are not zero.
void TMatchTables::BuildPairs(std::size_t LeadRowsAt, std::size_t Kinds)
{
    const auto width = static_cast<std::size_t>(FFilterWidth);
    const std::size_t hot = 1 + Kinds;
    const std::size_t stride = width * width;
    // Entries are 16-bit: hot starts below MaxPairEntries, exits (one per
    // other row) numbered down from -1.
    if (hot * stride > MaxPairEntries || FFilter.size() / width > 32000)
        return;
    // The entry for each filter offset that starts a row (indexed by the
    // offset itself): a hot row's start in the pair table, or the exit of
    // that row; every row that is not hot gets an exit, so the loop below
    // is a plain copy.
    std::vector<std::int16_t> code(FFilter.size() + 1, 0);
    std::vector<std::int32_t> hotOffset{0};
    for (std::size_t kind = 0; kind < Kinds; ++kind)
        hotOffset.push_back(static_cast<std::int32_t>((LeadRowsAt + kind) * width));
    std::vector<std::int32_t> exits;
    for (std::size_t off = 0; off < FFilter.size(); off += width) {
        const auto it = std::find(hotOffset.begin(), hotOffset.end(), static_cast<std::int32_t>(off));
        if (it != hotOffset.end()) {
            code[off] = static_cast<std::int16_t>(static_cast<std::size_t>(it - hotOffset.begin()) * stride);
        } else {
            exits.push_back(static_cast<std::int32_t>(off));
            code[off] = static_cast<std::int16_t>(-static_cast<std::int32_t>(exits.size()));
        }
    }
    std::vector<std::int16_t> pairs(hot * stride);
    for (std::size_t h = 0; h < hot; ++h) {
        for (std::size_t c0 = 0; c0 < width; ++c0) {
            const std::int32_t r1 = FFilter[static_cast<std::size_t>(hotOffset[h]) + c0];
            std::int16_t* out = &pairs[h * stride + c0 * width];
            if (r1 >= FFilterSpecial) {
                std::fill(out, out + width, code[static_cast<std::size_t>(r1)]);
                continue;
            }
            const std::int32_t* second = &FFilter[static_cast<std::size_t>(r1)];
            for (std::size_t c1 = 0; c1 < width; ++c1)
                out[c1] = code[static_cast<std::size_t>(second[c1])];
        }
    }
    for (std::uint32_t b = 0; b < 256; ++b)
        FPairFirst[b] = static_cast<std::int32_t>(FByteClass[b] * width);
    FPairs = std::move(pairs);
    FPairExit = std::move(exits);
    FHotOffset = std::move(hotOffset);
    FPairStride = static_cast<std::int32_t>(stride);
}

// Pairs while both bytes are there and the filter stays in its hot rows;
// then single bytes until it is back in the start row (pairs again) or
// decided. Within the last byte of the text single bytes finish the run.
bool TMatchTables::FilterPairs(const unsigned char* p) const noexcept
{
    const unsigned char* q = p;
    for (;;) {
        std::int32_t h = 0;
        std::int32_t off = 0;
        for (;;) {
            if (q[0] == 0 || q[1] == 0) {
                off = FHotOffset[static_cast<std::size_t>(h / FPairStride)];
                do
                    off = FFilter[static_cast<std::size_t>(off) + FByteClass[*q++]];
                while (off < FFilterSpecial);
                return off == FFilterFound;
            }
            const std::int32_t e = FPairs[static_cast<std::size_t>(h + FPairFirst[q[0]] + FByteClass[q[1]])];
            q += 2;
            if (e < 0) {
                off = FPairExit[static_cast<std::size_t>(-e - 1)];
                break;
            }
            h = e;
        }
        while (off > 0 && off < FFilterSpecial)
            off = FFilter[static_cast<std::size_t>(off) + FByteClass[*q++]];
        if (off != 0)
            return off == FFilterFound;
    }
}

// A byte is idle in the start row when the character it begins brings the
// filter back to the start row whatever follows (for a lead byte: every
// trail byte, and the terminator does not find). With a single byte that is
// not idle, every stretch of idle characters can be skipped by searching
// for that byte.
void TMatchTables::ChooseSkipByte(std::size_t LeadRowsAt, const std::array<std::int32_t, 256>& KindOf)
{
    const auto width = static_cast<std::size_t>(FFilterWidth);
    const std::size_t kinds = (FFilter.size() / width - 2 - LeadRowsAt) / LeadRowsAt;
    std::vector<std::int8_t> idleKind(kinds, -1);
    auto kindIdle = [&](std::size_t kind) {
        if (idleKind[kind] < 0) {
            const std::size_t at = (LeadRowsAt + kind) * width;
            bool idle = FFilter[at + FByteClass[0]] != FFilterFound;
            for (std::uint32_t t = 1; t < 256 && idle; ++t)
                idle = FFilter[at + FByteClass[t]] == 0;
            idleKind[kind] = idle ? 1 : 0;
        }
        return idleKind[kind] == 1;
    };
    std::int32_t only = -1;
    for (std::uint32_t b = 1; b < 256; ++b) {
        const bool idle = IsLead(b) ? kindIdle(static_cast<std::size_t>(KindOf[b])) : FFilter[FByteClass[b]] == 0;
        if (idle)
            continue;
        if (only >= 0)
            return;  // two or more
        only = static_cast<std::int32_t>(b);
    }
    FSkipByte = only;
}

// The filter with skips: at a character boundary in the start row, look
// for the skip byte; an occurrence that is a trail byte ends a character, so
// the search goes on after it; one at a boundary is run byte by byte until
// the filter is back in its start row (always at a boundary) or decided.
bool TMatchTables::FilterSkipping(const unsigned char* p) const noexcept
{
    const unsigned char* q = p;
    for (;;) {
        // strchr stops at the skip byte or at the terminator, whichever
        // comes first.
        const auto* x = reinterpret_cast<const unsigned char*>(
            std::strchr(reinterpret_cast<const char*>(q), static_cast<char>(FSkipByte)));
        if (x == nullptr)
            return false;
        if (!IsDBCSBoundary(q, x)) {
            q = x + 1;
            continue;
        }
        std::int32_t off = 0;
        do
            off = FFilter[static_cast<std::size_t>(off) + FByteClass[*x++]];
        while (off > 0 && off < FFilterSpecial);
        if (off != 0)
            return off == FFilterFound;
        q = x;
    }
}
