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

#include "regexp/bounds.h"
#include "regexp/messages.h"

#include <algorithm>

namespace {

// One move of the state being expanded: a label and the NFA states it
// reaches (in the order met; sorted and made unique when it becomes a set).
struct TRE_DFAMove {
    REChar CharBegin;
    REChar CharEnd;
    std::vector<std::int32_t> Targets;
};

constexpr std::uint32_t LabelKey(REChar Begin, REChar End) noexcept
{
    return (static_cast<std::uint32_t>(Begin) << 16) | End;
}

std::uint64_t HashSet(const TRE_NFAStateSet& Set) noexcept
{
    std::uint64_t h = 14695981039346656037ull;
    for (std::int32_t m : Set.Members()) {
        h ^= static_cast<std::uint32_t>(m);
        h *= 1099511628211ull;
    }
    return h;
}

// The moves of a state, in creation order (the list of the plain algorithm
// holds them newest first). Work counts the NFA transitions read. A state
// has few distinct labels, so a label is looked up by a walk over the moves
// made so far, newest first as in the list; a hash takes over for states
// with many labels.
std::vector<TRE_DFAMove> ComputeMoves(const TRE_NFA& NFA, const TRE_DFAState& Q, std::int64_t& Work)
{
    constexpr std::size_t WalkLimit = 32;
    std::vector<TRE_DFAMove> moves;
    std::unordered_map<std::uint32_t, std::size_t> byLabel;
    const auto find = [&moves, &byLabel](REChar Begin, REChar End) -> std::size_t {
        if (moves.size() <= WalkLimit) {
            for (std::size_t k = moves.size(); k-- > 0;) {
                if (moves[k].CharBegin == Begin && moves[k].CharEnd == End)
                    return k;
            }
            return moves.size();
        }
        const auto at = byLabel.find(LabelKey(Begin, End));
        return at == byLabel.end() ? moves.size() : at->second;
    };
    for (std::int32_t i : Q.StateSet.Members()) {
        for (const TRE_NFATrans* t = NFA.StateList()[static_cast<std::size_t>(i)]; t != nullptr; t = t->Next) {
            ++Work;
            if (t->CharBegin == RE_EmptyLabel)
                continue;
            const std::size_t k = find(t->CharBegin, t->CharEnd);
            if (k == moves.size()) {
                moves.push_back({t->CharBegin, t->CharEnd, {}});
                if (moves.size() == WalkLimit + 1) {
                    for (std::size_t m = 0; m < moves.size(); ++m)
                        byLabel.emplace(LabelKey(moves[m].CharBegin, moves[m].CharEnd), m);
                } else if (moves.size() > WalkLimit + 1) {
                    byLabel.emplace(LabelKey(t->CharBegin, t->CharEnd), k);
                }
            }
            moves[k].Targets.push_back(t->TransTo);
        }
    }
    return moves;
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
    if (Count < 2)
        return List;
    const std::size_t firstCount = (Count + 1) / 2;  // ceil(n / 2)
    TRE_DFATrans* cut = List;
    for (std::size_t k = 1; k < firstCount; ++k)
        cut = cut->Next;
    TRE_DFATrans* second = cut->Next;
    cut->Next = nullptr;
    return MergeTrans(MergeSortTrans(List, firstCount), MergeSortTrans(second, Count - firstCount));
}

}  // namespace

// --- TRE_NFAStateSet ---------------------------------------------------------

bool TRE_NFAStateSet::Has(std::int32_t Index) const noexcept
{
    return std::binary_search(FMembers.begin(), FMembers.end(), Index);
}

void TRE_NFAStateSet::Include(std::int32_t Index)
{
    const auto at = std::lower_bound(FMembers.begin(), FMembers.end(), Index);
    if (at == FMembers.end() || *at != Index)
        FMembers.insert(at, Index);
}

// --- TRE_DFA -----------------------------------------------------------------

void TRE_DFA::Build()
{
    FHasLHead = FNFA->HasLHead();
    FHasLTail = FNFA->HasLTail();
    ConvertNFAToDFA();
    SortTransitions();
}

void TRE_DFA::TooComplex() const
{
    throw ERegExpParser(RE_MsgTooComplex, FNFA->ErrorPos());
}

void TRE_DFA::CountWork(std::int64_t Steps)
{
    FWork += Steps;
    if (FWork > RE_MaxDFAWork)
        TooComplex();
}

void TRE_DFA::ConvertNFAToDFA()
{
    const auto stateCount = static_cast<std::int32_t>(FNFA->StateList().size());
    FMark.assign(static_cast<std::size_t>(stateCount), 0);
    TRE_NFAStateSet start(stateCount);
    start.Include(FNFA->EntryState());
    EpsilonClosure(start);
    FStartState = FindOrAddState(std::move(start));
    while (TRE_DFAState* q = FetchUnvisited()) {
        q->Visited = 1;
        std::int64_t work = 0;
        std::vector<TRE_DFAMove> moves = ComputeMoves(*FNFA, *q, work);
        CountWork(work);
        for (auto move = moves.rbegin(); move != moves.rend(); ++move) {  // newest first
            std::sort(move->Targets.begin(), move->Targets.end());
            move->Targets.erase(std::unique(move->Targets.begin(), move->Targets.end()), move->Targets.end());
            TRE_NFAStateSet set(stateCount);
            set.AssignSorted(std::move(move->Targets));
            EpsilonClosure(set);
            if (TransitionCount() >= RE_MaxDFATransitions)
                TooComplex();
            TRE_DFATrans& trans = FTransPool.emplace_back();
            trans.CharBegin = move->CharBegin;
            trans.CharEnd = move->CharEnd;
            trans.Next = q->TransList;
            q->TransList = &trans;
            trans.TransTo = FindOrAddState(std::move(set));
        }
    }
}

// Adds every state reachable over empty transitions (CharBegin 0xFFFF).
// FPending and FReached are scratch lists kept between calls.
void TRE_DFA::EpsilonClosure(TRE_NFAStateSet& Set)
{
    const std::vector<TRE_NFATrans*>& states = FNFA->StateList();
    FPending.assign(Set.Members().begin(), Set.Members().end());
    FReached.clear();
    for (std::int32_t m : FPending)
        FMark[static_cast<std::size_t>(m)] = 1;
    std::int64_t work = 0;
    for (std::size_t next = 0; next < FPending.size(); ++next) {
        const std::int32_t i = FPending[next];
        for (const TRE_NFATrans* t = states[static_cast<std::size_t>(i)]; t != nullptr; t = t->Next) {
            ++work;
            if (t->CharBegin != RE_EmptyLabel || FMark[static_cast<std::size_t>(t->TransTo)] != 0)
                continue;
            FMark[static_cast<std::size_t>(t->TransTo)] = 1;
            FPending.push_back(t->TransTo);
            FReached.push_back(t->TransTo);
        }
    }
    for (std::int32_t m : FPending)
        FMark[static_cast<std::size_t>(m)] = 0;
    CountWork(work);
    if (!FReached.empty()) {
        std::vector<std::int32_t> all(FPending);
        std::sort(all.begin(), all.end());
        Set.AssignSorted(std::move(all));
    }
}

TRE_DFAState* TRE_DFA::FindOrAddState(TRE_NFAStateSet&& Set)
{
    const std::uint64_t hash = HashSet(Set);
    const auto [first, last] = FSetIndex.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        if (it->second->StateSet.Equals(Set))
            return it->second;
    }
    FSetMembers += static_cast<std::int64_t>(Set.Members().size());
    if (static_cast<std::int64_t>(FStateList.size()) >= RE_MaxDFAStates || FSetMembers > RE_MaxDFASetMembers)
        TooComplex();
    const bool accepted = Set.Has(FNFA->ExitState());
    TRE_DFAState& state = FStatePool.emplace_back(std::move(Set));
    state.Accepted = accepted ? 1 : 0;
    FStateList.push_back(&state);
    FSetIndex.emplace(hash, &state);
    return &state;
}

TRE_DFAState* TRE_DFA::FetchUnvisited() noexcept
{
    while (FUnvisited < FStateList.size() && FStateList[FUnvisited]->Visited != 0)
        ++FUnvisited;
    return FUnvisited < FStateList.size() ? FStateList[FUnvisited] : nullptr;
}

void TRE_DFA::SortTransitions() noexcept
{
    for (TRE_DFAState* state : FStateList) {
        std::size_t count = 0;
        for (const TRE_DFATrans* t = state->TransList; t != nullptr; t = t->Next)
            ++count;
        state->TransList = MergeSortTrans(state->TransList, count);
    }
}
