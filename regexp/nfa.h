// NFA construction: the parse tree of a parser whose Run succeeded becomes
// numbered states with singly linked transition lists.
//
// Takes:    a TREParser (read, not owned; it must outlive Run and every
//           reader of ParseTree) and the two reserved anchor codes.
// Hands on: StateList() (item i: the first transition of state i, newest
//           first), EntryState() 0, ExitState() 1, HasLHead(), HasLTail(),
//           LHeadCode(), LTailCode(), and ErrorPos() for a DFA's errors.
// Owns:     every TRE_NFATrans, in one pool freed at once (DisposeStateList
//           or destruction), also after a raise; nothing of the parser.
// Invariant: no transition enters the entry state; the exit state has no
//           transitions; a non-empty label is a leaf range of the tree (these
//           are equal or disjoint) or a single code laid for "^"/"$". A label
//           with CharBegin 0xFFFF is empty. A nil operand lays nothing, so
//           its fragment matches nothing. The parser's leaves end at
//           RE_MaxTextCode, so no label of a pattern's character equals an
//           anchor's; a hand-made leaf that starts at 0xFFFF is laid as
//           nothing too (laid, it would read as the empty label).
// Failure:  RE_MsgTooComplex (ERegExpParser at ErrorPos()) when the
//           automaton would pass RE_MaxNFAStates, RE_MaxNFATransitions or
//           its work bound (RE_MaxNFAWork, and less for a small tree:
//           RE_NFAWorkBase and RE_NFAWorkPerNode); Exception
//           RE_MsgNFAUnknownNode for an unknown node kind (a guard).
//           The tree is walked with a heap stack, never by deep recursion.
// Tests:    tests/regexp/test_nfa.cpp; fuzzed by tests/fuzz/fuzz_compile.cpp.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "regexp/parser.h"
#include "regexp/scanner.h"

struct TRE_NFATrans {
    REChar CharBegin = RE_EmptyLabel;  // label: one code in CharBegin..CharEnd
    REChar CharEnd = RE_EmptyLabel;
    std::int32_t TransTo = 0;      // target state number
    TRE_NFATrans* Next = nullptr;  // next transition of the same state
};

class TRE_NFA {
public:
    TRE_NFA(const TREParser& Parser, REChar LHeadCode, REChar LTailCode);
    virtual ~TRE_NFA() = default;
    TRE_NFA(const TRE_NFA&) = delete;
    TRE_NFA& operator=(const TRE_NFA&) = delete;

    // Builds the automaton of Parser.ParseTree().HeadNode(); called once.
    void Run();

    // Lays the transitions for Node between the existing states TransFrom
    // and TransTo, in the order of the recursive definition (states are made
    // before the operands are generated).
    void GenerateStateList(const TRE_Node* Node, std::int32_t TransFrom, std::int32_t TransTo);
    // Appends an empty state and returns its number.
    std::int32_t AddState();
    // Links a new transition at the FRONT of TransFrom's list.
    void AddTransition(std::int32_t TransFrom, std::int32_t TransTo, REChar CharBegin,
                       REChar CharEnd);
    // Frees every transition and empties the state list.
    void DisposeStateList() noexcept;

    const std::vector<TRE_NFATrans*>& StateList() const noexcept { return FStateList; }
    std::int32_t EntryState() const noexcept { return FEntryState; }
    std::int32_t ExitState() const noexcept { return FExitState; }
    bool HasLHead() const noexcept { return FHasLHead; }
    bool HasLTail() const noexcept { return FHasLTail; }
    REChar LHeadCode() const noexcept { return FLHeadCode; }
    REChar LTailCode() const noexcept { return FLTailCode; }
    // Number of transitions laid so far.
    std::int64_t TransitionCount() const noexcept
    {
        return static_cast<std::int64_t>(FTransPool.size());
    }
    // The position a complexity error reports: the end of the pattern
    // (its length + 1; ERegExpParser keeps it to 16 bits).
    int ErrorPos() const noexcept { return FErrorPos; }

private:
    std::vector<TRE_NFATrans*> FStateList;
    std::int32_t FEntryState = 0;
    std::int32_t FExitState = 0;
    const TREParser* FParser;
    bool FHasLHead = false;
    bool FHasLTail = false;
    REChar FLHeadCode;
    REChar FLTailCode;
    int FErrorPos;
    std::int64_t FWork = 0;
    std::int64_t FMaxWork = 0;            // set by Run from the tree's size
    std::deque<TRE_NFATrans> FTransPool;  // owner of every transition
};
