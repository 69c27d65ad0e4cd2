// DFA construction. See dfa.h for the contract.
//
// The subset construction keeps every order the plain algorithm has: the
// start state first, unvisited states taken in creation order, the NFA
// states of a set walked in ascending number and their transitions in list
// order, moves made at the front of the move list and taken from its front.
// Only the searches are indexed (a hash of sets for FindOrAddState, a
// cursor for FetchUnvisited, a hash of labels for the move lookup) and the
// closure is taken with a heap stack; each finds what the linear walk finds.
#include "regexp/dfa.h"

#include <algorithm>
#include <unordered_map>

#include "regexp/bounds.h"
#include "regexp/messages.h"

namespace {

constexpr std::uint32_t LabelKey(REChar Begin, REChar End) noexcept
{
    return (static_cast<std::uint32_t>(Begin) << 16) | End;
}

std::uint64_t HashSet(const std::vector<std::int32_t>& Set) noexcept
{
    std::uint64_t h = 14695981039346656037ull;
    for (std::int32_t m : Set) {
        h ^= static_cast<std::uint32_t>(m);
        h *= 1099511628211ull;
    }
    return h;
}

// A stable merge sort of one transition list by CharBegin (unsigned).
TRE_DFATrans* MergeTrans(TRE_DFATrans* A, TRE_DFATrans* B) noexcept
{
    TRE_DFATrans head;
    TRE_DFATrans* tail = &head;
    while (A != nullptr && B != nullptr) {
        TRE_DFATrans*& from = B->CharBegin < A->CharBegin ? B : A;  // A on a tie
        tail->Next = from;
        tail = from;
        from = from->Next;
    }
    tail->Next = A != nullptr ? A : B;
    return head.Next;
}

TRE_DFATrans* MergeSortTrans(TRE_DFATrans* List, std::size_t Count) noexcept
{
    if (Count < 2) return List;
    const std::size_t firstCount = (Count + 1) / 2;  // ceil(n / 2)
    TRE_DFATrans* cut = List;
    for (std::size_t k = 1; k < firstCount; ++k) cut = cut->Next;
    TRE_DFATrans* second = cut->Next;
    cut->Next = nullptr;
    return MergeTrans(MergeSortTrans(List, firstCount), MergeSortTrans(second, Count - firstCount));
}

// Frees a vector's room (an assignment of {} would keep it).
template <class T>
void Release(std::vector<T>& v) noexcept
{
    std::vector<T>().swap(v);
}

}  // namespace

// --- TRE_NFAStateSet ---------------------------------------------------------

bool TRE_NFAStateSet::Has(std::int32_t Index) const noexcept
{
    return std::binary_search(FMembers.begin(), FMembers.end(), Index);
}

// --- TRE_DFA -----------------------------------------------------------------

void TRE_DFA::Build()
{
    FHasLHead = FNFA->HasLHead();
    FHasLTail = FNFA->HasLTail();
    FMaxWork = std::min(RE_MaxDFAWork,
                        RE_DFAWorkBase + RE_DFAWorkPerNFATransition * FNFA->TransitionCount());
    ConvertNFAToDFA();
    SortTransitions();
    // The DFA is kept with the compiled pattern; what only the
    // construction reads goes.
    Release(FSetIndex);
    Release(FMoves);
    Release(FSet);
    Release(FMark);
    Release(FPending);
    Release(FReached);
}

void TRE_DFA::TooComplex() const
{
    throw ERegExpParser(RE_MsgTooComplex, FNFA->ErrorPos());
}

void TRE_DFA::CountWork(std::int64_t Steps)
{
    FWork += Steps;
    if (FWork > FMaxWork) TooComplex();
}

// The moves of Q, in creation order, into FMoves[0 .. count) (the list of
// the plain algorithm holds them newest first); returns count. Work counts
// the NFA transitions read. A state has few distinct labels, so a label is
// looked up by a walk over the moves made so far, newest first as in the
// list; a hash takes over for states with many labels.
std::size_t TRE_DFA::ComputeMoves(const TRE_DFAState& Q, std::int64_t& Work)
{
    constexpr std::size_t WalkLimit = 32;
    std::size_t count = 0;
    std::unordered_map<std::uint32_t, std::size_t> byLabel;
    const auto find = [this, &count, &byLabel](REChar Begin, REChar End) -> std::size_t {
        if (count <= WalkLimit) {
            for (std::size_t k = count; k-- > 0;) {
                if (FMoves[k].CharBegin == Begin && FMoves[k].CharEnd == End) return k;
            }
            return count;
        }
        const auto at = byLabel.find(LabelKey(Begin, End));
        return at == byLabel.end() ? count : at->second;
    };
    for (std::int32_t i : Q.StateSet.Members()) {
        for (const TRE_NFATrans* t = FNFA->StateList()[static_cast<std::size_t>(i)]; t != nullptr;
             t = t->Next) {
            ++Work;
            if (t->CharBegin == RE_EmptyLabel) continue;
            const std::size_t k = find(t->CharBegin, t->CharEnd);
            if (k == count) {
                if (count == FMoves.size()) FMoves.emplace_back();
                FMoves[k].CharBegin = t->CharBegin;
                FMoves[k].CharEnd = t->CharEnd;
                FMoves[k].Targets.clear();
                ++count;
                if (count == WalkLimit + 1) {
                    for (std::size_t m = 0; m < count; ++m)
                        byLabel.emplace(LabelKey(FMoves[m].CharBegin, FMoves[m].CharEnd), m);
                } else if (count > WalkLimit + 1) {
                    byLabel.emplace(LabelKey(t->CharBegin, t->CharEnd), k);
                }
            }
            FMoves[k].Targets.push_back(t->TransTo);
        }
    }
    return count;
}

void TRE_DFA::ConvertNFAToDFA()
{
    FMark.assign(FNFA->StateList().size(), 0);
    FSet.assign(1, FNFA->EntryState());
    EpsilonClosure(FSet);
    FStartState = FindOrAddState(FSet);
    while (TRE_DFAState* q = FetchUnvisited()) {
        q->Visited = 1;
        std::int64_t work = 0;
        const std::size_t count = ComputeMoves(*q, work);
        CountWork(work);
        for (std::size_t k = count; k-- > 0;) {  // newest first
            Move& move = FMoves[k];
            std::sort(move.Targets.begin(), move.Targets.end());
            FSet.assign(move.Targets.begin(),
                        std::unique(move.Targets.begin(), move.Targets.end()));
            EpsilonClosure(FSet);
            CountWork(static_cast<std::int64_t>(FSet.size()));  // hashed, compared or kept
            if (TransitionCount() >= RE_MaxDFATransitions) TooComplex();
            TRE_DFATrans& trans = FTransPool.emplace_back();
            trans.CharBegin = move.CharBegin;
            trans.CharEnd = move.CharEnd;
            trans.Next = q->TransList;
            q->TransList = &trans;
            trans.TransTo = FindOrAddState(FSet);
        }
    }
}

// Adds every state reachable over empty transitions (CharBegin 0xFFFF).
void TRE_DFA::EpsilonClosure(std::vector<std::int32_t>& Set)
{
    const std::vector<TRE_NFATrans*>& states = FNFA->StateList();
    FPending.assign(Set.begin(), Set.end());
    FReached.clear();
    for (std::int32_t m : FPending) FMark[static_cast<std::size_t>(m)] = 1;
    std::int64_t work = 0;
    for (std::size_t next = 0; next < FPending.size(); ++next) {
        const std::int32_t i = FPending[next];
        for (const TRE_NFATrans* t = states[static_cast<std::size_t>(i)]; t != nullptr;
             t = t->Next) {
            ++work;
            if (t->CharBegin != RE_EmptyLabel || FMark[static_cast<std::size_t>(t->TransTo)] != 0)
                continue;
            FMark[static_cast<std::size_t>(t->TransTo)] = 1;
            FPending.push_back(t->TransTo);
            FReached.push_back(t->TransTo);
        }
    }
    for (std::int32_t m : FPending) FMark[static_cast<std::size_t>(m)] = 0;
    CountWork(work);
    if (!FReached.empty()) {
        Set.assign(FPending.begin(), FPending.end());
        std::sort(Set.begin(), Set.end());
    }
}

// A new state gets a copy of the set of its own, of exactly its size.
TRE_DFAState* TRE_DFA::FindOrAddState(const std::vector<std::int32_t>& Set)
{
    const std::uint64_t hash = HashSet(Set);
    if (FSetIndex.empty()) FSetIndex.resize(InitialIndexSlots);
    const std::size_t mask = FSetIndex.size() - 1;
    std::size_t h = static_cast<std::size_t>(hash) & mask;
    for (; FSetIndex[h].State != nullptr; h = (h + 1) & mask) {
        const TRE_DFAState& s = *FSetIndex[h].State;
        if (FSetIndex[h].Hash == hash &&
            std::equal(Set.begin(), Set.end(), s.StateSet.Members().begin(),
                       s.StateSet.Members().end()))
            return FSetIndex[h].State;
    }
    FSetMembers += static_cast<std::int64_t>(Set.size());
    if (static_cast<std::int64_t>(FStateList.size()) >= RE_MaxDFAStates ||
        FSetMembers > RE_MaxDFASetMembers)
        TooComplex();
    const bool accepted = std::binary_search(Set.begin(), Set.end(), FNFA->ExitState());
    TRE_NFAStateSet set;
    set.AssignSorted(Set);
    TRE_DFAState& state = FStatePool.emplace_back(std::move(set));
    state.Accepted = accepted ? 1 : 0;
    FStateList.push_back(&state);
    FSetIndex[h] = {hash, &state};
    if (FStateList.size() * 2 > FSetIndex.size()) GrowIndex();
    return &state;
}

void TRE_DFA::GrowIndex()
{
    std::vector<IndexSlot> slots(FSetIndex.size() * 2);
    const std::size_t mask = slots.size() - 1;
    for (const IndexSlot& slot : FSetIndex) {
        if (slot.State == nullptr) continue;
        std::size_t h = static_cast<std::size_t>(slot.Hash) & mask;
        while (slots[h].State != nullptr) h = (h + 1) & mask;
        slots[h] = slot;
    }
    FSetIndex = std::move(slots);
}

TRE_DFAState* TRE_DFA::FetchUnvisited() noexcept
{
    while (FUnvisited < FStateList.size() && FStateList[FUnvisited]->Visited != 0) ++FUnvisited;
    return FUnvisited < FStateList.size() ? FStateList[FUnvisited] : nullptr;
}

void TRE_DFA::SortTransitions() noexcept
{
    for (TRE_DFAState* state : FStateList) {
        std::size_t count = 0;
        for (const TRE_DFATrans* t = state->TransList; t != nullptr; t = t->Next) ++count;
        state->TransList = MergeSortTrans(state->TransList, count);
    }
}
