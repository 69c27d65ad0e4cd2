// The matcher's flat form of one finished DFA.
//
// Takes:    a built TRE_DFA (read only; it must outlive nothing here, the
//           tables copy what they need) and the two anchor codes.
// Hands on: state numbers 0 .. StateCount() - 1 (0 is the start state), a
//           step function over the codes a text can contain, the accepting
//           flag, for each state the results of the list lookup on the
//           line-head and line-tail codes, and in table mode the classes and
//           rows from which the existence filter (match_filter.h) and the
//           reverse automaton (match_reverse.h) are built.
// Owns:     its own arrays; made once per compile and kept beside the DFA in
//           the component's cache entry, so matching never allocates.
// Invariant: Next(s, ch) equals the list lookup of the DFA (walk the sorted
//           transitions, stop at the first CharBegin above ch, take the first
//           one whose CharEnd is not below ch) for every code a text can give
//           (1 .. 0xFF, and a lead byte * 256 + a trail byte), except that
//           a target from which no accepting state and no line-tail
//           transition can be reached is reported as `Dead`.
// Tests:    tests/regexp/test_match.cpp (hand-built DFAs, table against list
//           mode), tests/regexp/test_component.cpp (through TAWKStr),
//           tests/regexp/test_match_plain.cpp (every fast path against the
//           routines as their definitions read, on random patterns and texts).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "regexp/dfa.h"
#include "regexp/scanner.h"

class TMatchTables {
public:
    using State = std::int32_t;
    static constexpr State None = -1;  // no transition fits
    static constexpr State Dead = -2;  // a transition into a dead state

    // The flat next-state table holds StateCount() * ClassCount() entries.
    // Above this many (64 MB of entries) the tables keep only each state's
    // sorted transition list and walk it, as the DFA itself would be walked;
    // results are the same, only slower. Ordinary patterns, fuzzy ones
    // included, stay far below it.
    static constexpr std::size_t DefaultMaxTableEntries = std::size_t{1} << 24;

    TMatchTables(const TRE_DFA& DFA, REChar LHeadCode, REChar LTailCode,
                 std::size_t MaxTableEntries = DefaultMaxTableEntries)
        : TMatchTables(DFA.StartState(),
                       {DFA.StateList().size(), static_cast<std::size_t>(DFA.TransitionCount())},
                       LHeadCode, LTailCode, MaxTableEntries)
    {
    }
    // From a start state and the states reachable from it (tests build such
    // records by hand).
    TMatchTables(const TRE_DFAState* StartState, REChar LHeadCode, REChar LTailCode,
                 std::size_t MaxTableEntries = DefaultMaxTableEntries)
        : TMatchTables(StartState, {0, 0}, LHeadCode, LTailCode, MaxTableEntries)
    {
    }

    State Start() const noexcept { return 0; }
    std::int32_t StateCount() const noexcept { return static_cast<std::int32_t>(FAccepted.size()); }
    std::int32_t ClassCount() const noexcept { return FClassCount; }
    bool UsesTable() const noexcept { return !FNext.empty(); }

    bool Accepted(State s) const noexcept { return FAccepted[s] != 0; }
    // The list lookup on the line-tail code found a transition.
    bool HasTailTrans(State s) const noexcept { return FHasTail[s] != 0; }
    // The list lookup on the line-head code (None when there is none).
    State HeadNext(State s) const noexcept { return FHeadNext[s]; }

    // Whether a character whose first byte is `b` can leave the start state
    // towards a live state. A start position whose byte says no cannot begin
    // a match unless the start state itself accepts.
    bool CanBegin(unsigned char b) const noexcept { return FCanBegin[b] != 0; }

    // Read by the filter's build, in table mode: the step on a class, the
    // class of a single-byte code, the row of trail classes of a lead byte,
    // and the rows (equal rows are shared).
    State NextOfClass(State s, std::uint16_t c) const noexcept
    {
        return FNext[static_cast<std::size_t>(s) * FClassCount + c];
    }
    std::uint16_t SingleClass(unsigned char b) const noexcept { return FSingleClass[b]; }
    std::uint16_t RowOfLead(unsigned char lead) const noexcept { return FRowOfLead[lead]; }
    const std::array<std::uint16_t, 256>& Row(std::uint16_t r) const noexcept { return FRows[r]; }
    std::size_t RowCount() const noexcept { return FRows.size(); }

    // The class of a code read from a text, in table mode (the reverse
    // automaton steps on classes too).
    std::uint16_t ClassOf(REChar ch) const noexcept
    {
        if (ch < 0x100) return FSingleClass[ch];
        return FRows[FRowOfLead[ch >> 8]][ch & 0xFF];
    }

    // The step on a code read from a text (1 .. 0xFCFF; never 0, which ends
    // every run before a lookup).
    State Next(State s, REChar ch) const noexcept
    {
        if (!FNext.empty()) return FNext[static_cast<std::size_t>(s) * FClassCount + ClassOf(ch)];
        return ListNext(s, ch);
    }

private:
    // How many states and transitions the build will meet, where known (a
    // whole DFA's, every state of which is reachable), so that its arrays
    // are allocated once; zero where not.
    struct Sizes {
        std::size_t States, Transitions;
    };
    TMatchTables(const TRE_DFAState* StartState, Sizes Expected, REChar LHeadCode, REChar LTailCode,
                 std::size_t MaxTableEntries);

    struct Trans {
        REChar CharBegin, CharEnd;
        State Target;
    };

    State ListNext(State s, REChar ch) const noexcept;

    void Number(const TRE_DFAState* StartState, Sizes Expected);
    void CopyLists(REChar LHeadCode, REChar LTailCode);
    void MarkDead();
    // The codes 1 .. 0xFCFF cut into intervals on which every state's list
    // lookup is constant: interval k is [Cuts[k], Cuts[k + 1]). Bounds[2j]
    // and Bounds[2j + 1] are the first cut at or above transition j's first
    // code and at or above the code after its last (Cuts.size() where none).
    struct Intervals {
        std::vector<std::uint32_t> Cuts, Bounds;
    };
    Intervals Cut() const;
    // One target other than None: state S's on the codes of an interval.
    struct Cell {
        std::uint32_t Interval;
        State S, T;
    };
    void SweepState(State s, const Intervals& In, std::vector<Cell>& Cells) const;
    // The classes and the next-state table; hands back each interval's class.
    std::vector<std::uint16_t> BuildClasses(const Intervals& In);
    void BuildRows(const std::vector<std::uint32_t>& cuts,
                   const std::vector<std::uint16_t>& intervalClass);
    void BuildCanBegin(const Intervals& In);

    std::vector<std::uint8_t> FAccepted, FHasTail;
    std::vector<State> FHeadNext;
    // Every state's transitions in list order, state after state: state s's
    // are FTrans[FListStart[s] .. FListStart[s + 1]). Kept in list mode only.
    std::vector<Trans> FTrans;
    std::vector<std::uint32_t> FListStart;

    std::int32_t FClassCount = 0;
    std::array<std::uint16_t, 256> FSingleClass{};
    std::array<std::uint16_t, 256> FRowOfLead{};
    std::vector<std::array<std::uint16_t, 256>> FRows;
    std::vector<State> FNext;  // StateCount * ClassCount, or empty
    std::array<std::uint8_t, 256> FCanBegin{};
};
