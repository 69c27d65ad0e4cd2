// DFA construction: the subset construction over a finished TRE_NFA, done
// completely before any matching.
//
// Takes:    a TRE_NFA after Run (read only during Build; it may be freed
//           afterwards).
// Hands on: StartState() (always StateList()[0]), HasLHead(), HasLTail();
//           of each state Accepted and TransList, sorted by ascending
//           CharBegin (stable: equal starts keep the construction's order);
//           of each transition CharBegin, CharEnd, TransTo, Next. Matchers
//           only read.
// Owns:     the DFA owns its states and transitions, each kind in one pool
//           freed at once with the DFA (also a half-built one after a
//           raise); a state owns its StateSet.
// Invariant: no two states have equal sets; every state is reachable from
//           the start state; one state's labels are pairwise different;
//           states are numbered (StateList order) as the subset
//           construction makes them, taking unvisited states in creation
//           order and moves in the order the NFA's lists give.
// Failure:  RE_MsgTooComplex (ERegExpParser at the NFA's ErrorPos())
//           when the construction would pass RE_MaxDFAStates,
//           RE_MaxDFATransitions, RE_MaxDFASetMembers or its work bound
//           (RE_MaxDFAWork, and less for a small NFA: RE_DFAWorkBase and
//           RE_DFAWorkPerNFATransition);
//           otherwise only out-of-memory. No recursion deeper than log n.
// Tests:    tests/regexp/test_dfa.cpp (shapes, bounds, and against the plain
//           construction of tests/support/naive_dfa); fuzzed by
//           tests/fuzz/fuzz_compile.cpp.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "regexp/nfa.h"
#include "regexp/scanner.h"

// A set of NFA state numbers. It keeps its members as an ascending list
// rather than a bit vector of one bit per NFA state: every
// DFA state keeps its set, and bit vectors would cost states x NFA size
// (half a gigabyte for a 65,540-character literal pattern), where the sets
// of real patterns hold a handful of states each.
class TRE_NFAStateSet {
public:
    bool Has(std::int32_t Index) const noexcept;

    // The members in ascending order.
    std::span<const std::int32_t> Members() const noexcept { return FMembers; }
    // Replaces the members by an ascending list without repeats.
    void AssignSorted(std::vector<std::int32_t> Members) noexcept { FMembers = std::move(Members); }

private:
    std::vector<std::int32_t> FMembers;
};

struct TRE_DFAState;

struct TRE_DFATrans {
    REChar CharBegin = 0;             // first code of the label
    REChar CharEnd = 0;               // last code, inclusive
    TRE_DFAState* TransTo = nullptr;  // target state
    TRE_DFATrans* Next = nullptr;     // next transition of the same state
};

struct TRE_DFAState {
    explicit TRE_DFAState(TRE_NFAStateSet Set) : StateSet(std::move(Set)) {}

    TRE_NFAStateSet StateSet;           // NFA states, closed under empty moves
    std::uint16_t Visited = 0;          // 1 once its transitions are made
    std::uint16_t Accepted = 0;         // 1 if StateSet holds the NFA's exit
    TRE_DFATrans* TransList = nullptr;  // first transition, or none
};

class TRE_DFA {
public:
    explicit TRE_DFA(const TRE_NFA& NFA) : FNFA(&NFA) {}
    virtual ~TRE_DFA() = default;
    TRE_DFA(const TRE_DFA&) = delete;
    TRE_DFA& operator=(const TRE_DFA&) = delete;

    // The whole construction: anchor flags, subset construction, sorting.
    // Called once.
    void Build();

    const TRE_DFAState* StartState() const noexcept { return FStartState; }
    bool HasLHead() const noexcept { return FHasLHead; }
    bool HasLTail() const noexcept { return FHasLTail; }
    // Every state in creation order; StateList()[0] is the start state.
    const std::vector<TRE_DFAState*>& StateList() const noexcept { return FStateList; }
    std::int64_t TransitionCount() const noexcept
    {
        return static_cast<std::int64_t>(FTransPool.size());
    }

private:
    // One move of the state being expanded: a label and the NFA states it
    // reaches (in the order met; sorted and made unique when it becomes a set).
    struct Move {
        REChar CharBegin;
        REChar CharEnd;
        std::vector<std::int32_t> Targets;
    };
    static constexpr std::size_t InitialIndexSlots = 64;  // a typed query makes a few dozen states
    // One slot of the index of states by their sets' hashes.
    struct IndexSlot {
        std::uint64_t Hash = 0;
        TRE_DFAState* State = nullptr;  // null: a free slot
    };

    void ConvertNFAToDFA();
    std::size_t ComputeMoves(const TRE_DFAState& Q, std::int64_t& Work);
    // Both take a set as its ascending members.
    void EpsilonClosure(std::vector<std::int32_t>& Set);
    TRE_DFAState* FindOrAddState(const std::vector<std::int32_t>& Set);
    void GrowIndex();
    TRE_DFAState* FetchUnvisited() noexcept;
    void SortTransitions() noexcept;
    void CountWork(std::int64_t Steps);
    [[noreturn]] void TooComplex() const;

    std::vector<TRE_DFAState*> FStateList;
    TRE_DFAState* FStartState = nullptr;
    const TRE_NFA* FNFA;
    bool FHasLHead = false;
    bool FHasLTail = false;

    std::deque<TRE_DFAState> FStatePool;  // owner of every state
    std::deque<TRE_DFATrans> FTransPool;  // owner of every transition
    // Index of FStateList by set hash, so FindOrAddState finds the same
    // state the walk from the first state would (sets are never equal twice):
    // open addressing, at most half full.
    std::vector<IndexSlot> FSetIndex;
    std::size_t FUnvisited = 0;  // every state before this one is visited
    std::int64_t FSetMembers = 0;
    std::int64_t FWork = 0;
    std::int64_t FMaxWork = 0;  // set by Build from the NFA's size
    // Scratch kept from state to state, so that expanding one allocates
    // nothing once the construction has warmed up: the moves (their target
    // lists keep their room), the set being formed, and EpsilonClosure's marks
    // (per NFA state) and lists.
    std::vector<Move> FMoves;
    std::vector<std::int32_t> FSet;
    std::vector<std::uint8_t> FMark;
    std::vector<std::int32_t> FPending;
    std::vector<std::int32_t> FReached;
};
