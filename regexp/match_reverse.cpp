// The reverse automaton, made as the backward passes need it. See
// match_reverse.h for the recurrence its states follow.
//
// A new transition computes its target set from the source set: the
// accepting states (and, on a separator column, the states that stop there
// with a line-tail transition), then every state that steps into a member on
// the column's class, found in the backward steps of the tables. Sets are
// sorted lists of table states, numbered by an open-addressing index over
// their contents.
#include "regexp/match_reverse.h"

#include <algorithm>
#include <new>

#include "platform/mbcs.h"

namespace {

using State = TMatchTables::State;

constexpr unsigned char CR = 13, LF = 10;

}  // namespace

std::int32_t TMatchReverse::StateCount(TReverseRules Rules) const noexcept
{
    const Automaton& A = FAutomata[static_cast<std::size_t>(Rules)];
    return A.SetAt.empty() ? 0 : static_cast<std::int32_t>(A.SetAt.size()) - 1;
}

// The backward steps of the tables and the fixed parts of every set, once.
// The tables are read class by class, so each state's predecessors come out
// by ascending class.
void TMatchReverse::Prepare() const
{
    const TMatchTables& T = *FTables;
    const auto n = static_cast<std::size_t>(T.StateCount());
    const auto k = static_cast<std::uint16_t>(T.ClassCount());
    FAccepting.clear();
    FTailEnd.clear();
    for (auto& stop : FTailStop) stop.clear();
    FPreAt.assign(n + 1, 0);
    for (std::uint16_t c = 0; c < k; ++c)
        for (std::size_t s = 0; s < n; ++s)
            if (const State t = T.NextOfClass(static_cast<State>(s), c); t >= 0)
                ++FPreAt[static_cast<std::size_t>(t) + 1];
    for (std::size_t t = 0; t < n; ++t) FPreAt[t + 1] += FPreAt[t];
    FPre.resize(static_cast<std::size_t>(FPreAt[n]));
    std::vector<std::int32_t> fill(FPreAt.begin(), FPreAt.end() - 1);
    for (std::uint16_t c = 0; c < k; ++c)
        for (std::size_t s = 0; s < n; ++s)
            if (const State t = T.NextOfClass(static_cast<State>(s), c); t >= 0)
                FPre[static_cast<std::size_t>(fill[static_cast<std::size_t>(t)]++)] = {
                    c, static_cast<std::int32_t>(s)};
    for (std::size_t s = 0; s < n; ++s) {
        const auto state = static_cast<State>(s);
        if (T.Accepted(state)) FAccepting.push_back(state);
        if (T.Accepted(state) || T.HasTailTrans(state)) FTailEnd.push_back(state);
        for (int sep = 0; sep < 2; ++sep)
            if (T.HasTailTrans(state) &&
                T.NextOfClass(state, T.SingleClass(sep == 0 ? CR : LF)) == TMatchTables::None)
                FTailStop[static_cast<std::size_t>(sep)].push_back(state);
    }
    FMark.assign(n, 0);
    for (std::size_t r = 0; r < FAutomata.size(); ++r)
        FAutomata[r].Width =
            T.ClassCount() + (r == static_cast<std::size_t>(TReverseRules::Prim) ? 2 : 0);
    FPrepared = true;
}

// Adds a state to the set being computed, once.
void TMatchReverse::Add(std::int32_t State) const
{
    if (!FMark[static_cast<std::size_t>(State)]) {
        FMark[static_cast<std::size_t>(State)] = 1;
        FSet.push_back(State);
    }
}

void TMatchReverse::AddAll(const std::vector<std::int32_t>& States) const
{
    for (std::int32_t s : States) Add(s);
}

std::int32_t TMatchReverse::Initial(Automaton& A, TReverseRules Rules, std::uint64_t& Work) const
{
    if (A.Initial < 0) {
        FSet.clear();
        AddAll(Rules == TReverseRules::Prim ? FTailEnd : FAccepting);
        A.Initial = Intern(A, Work);
    }
    return A.Initial;
}

std::int32_t TMatchReverse::Step(Automaton& A, std::int32_t State, std::int32_t Column,
                                 std::uint64_t& Work) const
{
    const std::size_t at = static_cast<std::size_t>(State) * static_cast<std::size_t>(A.Width) +
                           static_cast<std::size_t>(Column);
    const std::int32_t classes = FTables->ClassCount();
    const std::uint16_t cls = Column < classes ? static_cast<std::uint16_t>(Column)
                                               : FTables->SingleClass(Column == classes ? CR : LF);
    FSet.clear();
    AddAll(FAccepting);
    if (Column >= classes) AddAll(FTailStop[static_cast<std::size_t>(Column - classes)]);
    const std::int32_t* first = A.Members.data() + A.SetAt[static_cast<std::size_t>(State)];
    const std::int32_t* last = A.Members.data() + A.SetAt[static_cast<std::size_t>(State) + 1];
    for (const std::int32_t* t = first; t != last; ++t) {
        const Pre* b = FPre.data() + FPreAt[static_cast<std::size_t>(*t)];
        const Pre* e = FPre.data() + FPreAt[static_cast<std::size_t>(*t) + 1];
        const Pre* q =
            std::lower_bound(b, e, cls, [](const Pre& x, std::uint16_t c) { return x.Class < c; });
        const Pre* p = q;
        for (; p != e && p->Class == cls; ++p) Add(p->Source);
        Work += static_cast<std::uint64_t>(p - q) + 1;
    }
    const std::uint32_t generation = A.Generation;
    const std::int32_t target = Intern(A, Work);
    if (A.Generation == generation)  // nothing dropped meanwhile: the source still stands
        A.Trans[at] = target;
    return target;
}

// Numbers the set in FSet (and clears its marks). When the new state would
// pass a bound, every state is dropped first and numbering begins again.
std::int32_t TMatchReverse::Intern(Automaton& A, std::uint64_t& Work) const
{
    for (std::int32_t s : FSet) FMark[static_cast<std::size_t>(s)] = 0;
    std::sort(FSet.begin(), FSet.end());
    Work += FSet.size();
    const std::uint64_t h = Hash(FSet.data(), FSet.size());
    if (!A.Slots.empty()) {
        const std::size_t mask = A.Slots.size() - 1;
        for (std::size_t i = h & mask; A.Slots[i] >= 0; i = (i + 1) & mask) {
            const auto id = static_cast<std::size_t>(A.Slots[i]);
            if (std::equal(FSet.begin(), FSet.end(), A.Members.begin() + A.SetAt[id],
                           A.Members.begin() + A.SetAt[id + 1]))
                return A.Slots[i];
        }
    }
    const std::size_t states = A.SetAt.empty() ? 0 : A.SetAt.size() - 1;
    if ((states + 1) * static_cast<std::size_t>(A.Width) > MaxEntries ||
        A.Members.size() + FSet.size() > MaxMembers)
        Drop(A);
    if (A.SetAt.empty()) A.SetAt.push_back(0);
    const auto id = static_cast<std::int32_t>(A.SetAt.size() - 1);
    A.Members.insert(A.Members.end(), FSet.begin(), FSet.end());
    A.SetAt.push_back(static_cast<std::int32_t>(A.Members.size()));
    A.Trans.resize(A.Trans.size() + static_cast<std::size_t>(A.Width), -1);
    const State head = FTables->HeadNext(FTables->Start());
    A.Flags.push_back(static_cast<std::uint8_t>(
        (!FSet.empty() && FSet.front() == FTables->Start() ? StartIn : 0) |
        (head >= 0 && std::binary_search(FSet.begin(), FSet.end(), head) ? HeadIn : 0)));
    // The index stays at most half full.
    if (static_cast<std::size_t>(id + 1) * 2 > A.Slots.size()) {
        A.Slots.assign(std::max<std::size_t>(64, A.Slots.size() * 2), -1);
        const std::size_t mask = A.Slots.size() - 1;
        for (std::int32_t s = 0; s <= id; ++s) {
            const auto* set = A.Members.data() + A.SetAt[static_cast<std::size_t>(s)];
            const auto size = static_cast<std::size_t>(A.SetAt[static_cast<std::size_t>(s) + 1] -
                                                       A.SetAt[static_cast<std::size_t>(s)]);
            std::size_t i = Hash(set, size) & mask;
            while (A.Slots[i] >= 0) i = (i + 1) & mask;
            A.Slots[i] = s;
        }
    } else {
        const std::size_t mask = A.Slots.size() - 1;
        std::size_t i = h & mask;
        while (A.Slots[i] >= 0) i = (i + 1) & mask;
        A.Slots[i] = id;
    }
    return id;
}

std::uint64_t TMatchReverse::Hash(const std::int32_t* Set, std::size_t Size) noexcept
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ Size;
    for (std::size_t i = 0; i < Size; ++i)
        h = (h ^ static_cast<std::uint32_t>(Set[i])) * 0x100000001B3ull;
    return h ^ (h >> 29);
}

// Forgets every state, keeping the memory for the states made next.
void TMatchReverse::Drop(Automaton& A) noexcept
{
    A.SetAt.clear();
    A.Members.clear();
    A.Trans.clear();
    A.Flags.clear();
    std::fill(A.Slots.begin(), A.Slots.end(), -1);
    A.Initial = -1;
    ++A.Generation;
}

bool TMatchReverse::Leftmost(TReverseRules Rules, const unsigned char* From,
                             const unsigned char* End, unsigned char Separator, bool LineHeads,
                             Start& Result, std::uint64_t& Work) const noexcept
{
    Result = Start{};
    Automaton& A = FAutomata[static_cast<std::size_t>(Rules)];
    try {
        if (!FPrepared) Prepare();
        TDBCSBackward back(From, End);
        const TMatchTables& T = *FTables;
        // The separator has a column of its own under the Prim rules.
        const std::int32_t separatorColumn =
            A.Width > T.ClassCount() ? T.ClassCount() + (Separator == LF ? 1 : 0) : -1;
        const auto width = static_cast<std::size_t>(A.Width);
        std::int32_t state = Initial(A, Rules, Work);
        for (;;) {
            const unsigned char* x = back.At();
            const std::uint8_t flags = A.Flags[static_cast<std::size_t>(state)];
            const bool atFrom = back.AtFrom();
            const std::uint16_t ch = atFrom ? 0 : back.Prev();
            const bool head = LineHeads && ch == LF && (flags & HeadIn) != 0;
            if (head || (x != End && (flags & StartIn) != 0)) Result = Start{x, head};
            if (atFrom) break;
            const std::int32_t column =
                separatorColumn >= 0 && ch == Separator ? separatorColumn : T.ClassOf(ch);
            const std::int32_t next =
                A.Trans[static_cast<std::size_t>(state) * width + static_cast<std::size_t>(column)];
            state = next >= 0 ? next : Step(A, state, column, Work);
        }
        Work += static_cast<std::uint64_t>(End - From);
        return true;
    } catch (const std::bad_alloc&) {
        Drop(A);
        Result = Start{};
        return false;
    }
}
