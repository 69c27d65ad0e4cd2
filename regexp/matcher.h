// The search routines over one compiled pattern: its tables, its filter, its
// reverse automaton and its required factor, with the line separator and the
// anchor flags.
//
// Takes:    a text as a pointer to its first byte (char, as the callers hold
//           texts; read as unsigned bytes); the text ends at the first zero
//           byte, and nothing at or past that byte is ever read.
// Hands on: the match as two pointers into the text, its first byte and the
//           byte after it (both null when there is none): the leftmost start,
//           then the longest end from it.
// Owns:     nothing; it refers to the tables, the filter, the reverse
//           automaton and the factor of one cache entry, which must outlive
//           it. Matching changes no result of any later match, and allocates
//           nothing but the reverse automaton's states, the first times a
//           search needs them.
// Rules the results follow (the tables reproduce the DFA's list lookup):
//  - start positions step over whole characters; a trail byte is never one;
//  - a lead byte directly before the terminator counts as a single byte;
//  - a run that reaches the terminator ends there, even where the DFA has
//    transitions on code 0 (from a pattern's "\0"): the terminator is never
//    read as a character;
//  - the line-end test is made only where a run stopped (Prim);
//  - a line head is the text's start or the byte after a line feed.
// Work:     a search reads at most a constant times the text's length: the
//           runs from successive start positions read at most
//           Budget.Factor bytes per byte they stepped over (plus
//           Budget.Slack); a search that would read more asks the reverse
//           automaton, in one backward pass, where the leftmost match
//           starts, and runs from there once.
// Tests:    tests/regexp/test_match.cpp (the match table),
//           tests/regexp/test_match_plain.cpp (every shortcut against the
//           routines as their definitions read), tests/regexp/test_match_linear.cpp
//           (the reverse pass, and the work on long texts),
//           tests/regexp/test_component.cpp, tests/regexp/test_match_factor.cpp
//           (the required factor).
#pragma once

#include <cstdint>

#include "regexp/match_factor.h"
#include "regexp/match_filter.h"
#include "regexp/match_reverse.h"
#include "regexp/match_tables.h"

// The search a compiled pattern takes. Chosen by ChooseSearch alone, from
// what the pattern has: the compile builds the parts the choice reads
// (regular_expression.cpp), the runner reads them so, and the component
// binds its routine by it (awk_str.cpp).
enum class TSearchRoutine : std::uint8_t {
    Filtered,          // no anchor, no factor: the existence filter, then the runs
    Factored,          // no anchor: the factor's pass, then the runs (near the
                       // needles it finds, in an entry of the list)
    Anchored,          // a line anchor, no factor: the runs with the line rules
    AnchoredFactored,  // a line anchor: the factor's pass, then those runs
};

// The one place the search is chosen.
constexpr TSearchRoutine ChooseSearch(bool HasLHead, bool HasLTail, bool HasFactor) noexcept
{
    if (HasLHead || HasLTail)
        return HasFactor ? TSearchRoutine::AnchoredFactored : TSearchRoutine::Anchored;
    return HasFactor ? TSearchRoutine::Factored : TSearchRoutine::Filtered;
}
// Whether a search runs with the line rules, and whether it starts with the
// factor's pass (then no filter is built for it).
constexpr bool IsAnchored(TSearchRoutine S) noexcept
{
    return S == TSearchRoutine::Anchored || S == TSearchRoutine::AnchoredFactored;
}
constexpr bool StartsWithFactor(TSearchRoutine S) noexcept
{
    return S == TSearchRoutine::Factored || S == TSearchRoutine::AnchoredFactored;
}

class TMatchRunner {
public:
    using State = TMatchTables::State;

    // What the runs may read before the search turns to the reverse
    // automaton: Factor bytes per byte the start position has moved on, and
    // Slack bytes besides, so that a short text never needs it (an entry of
    // a list is a few dozen bytes) and a run that finds the match at once is
    // never cut short. Four bytes a byte keeps the runs within a few times
    // the cost of the backward pass they save.
    struct Budget {
        std::uint64_t Factor, Slack;
    };
    static constexpr Budget DefaultBudget{4, 256};

    // What the runner refers to: Filter, Reverse and Factor may be null.
    struct Parts {
        const TMatchTables& Tables;
        const TMatchFilter* Filter;
        const TMatchReverse* Reverse;
        const TMatchFactor* Factor;
    };
    // Separator: the byte a line ends before (13 or 10).
    TMatchRunner(const Parts& Of, unsigned char Separator, bool HasLHead, bool HasLTail,
                 Budget Limit = DefaultBudget) noexcept
        : FTables(&Of.Tables),
          FFilter(Of.Filter),
          FReverse(Of.Reverse),
          FFactor(Of.Factor),
          FSeparator(Separator),
          FHasLHead(HasLHead),
          FHasLTail(HasLTail),
          FSearch(ChooseSearch(HasLHead, HasLTail, Of.Factor != nullptr)),
          FBudget(Limit)
    {
    }

    // The search ChooseSearch chose for the parts and the anchors.
    TSearchRoutine Search() const noexcept { return FSearch; }

    // The end of the longest match from p when the automaton starts in s
    // (None gives null), with the line-end rule at the place the run stopped.
    const char* Prim(const char* p, State s) const noexcept;
    // The same at a line head: the anchored and unanchored alternatives are
    // both tried and the longer wins; null when the anchored one fails.
    const char* Head(const char* p, State s) const noexcept;

    // The three searches; each sets MatchStart and MatchEnd.
    void Scan(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept;
    // For patterns without anchors. The required factor, then the filter,
    // are asked first: a text either refuses is answered after that one
    // pass (inline, since most entries of a list end there).
    void Std(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept
    {
        const auto* t = reinterpret_cast<const unsigned char*>(Text);
        StdAfterFactor(Text, !StartsWithFactor(FSearch) || FFactor->MayMatch(t), MatchStart,
                       MatchEnd);
    }
    // The same for an entry of the list, whose length is known and after
    // which TMatchFactor::Padding bytes can be read, so that the factor's
    // pass needs no strlen and no byte steps: Length is the place of its
    // first zero byte or further (see TMatchFactor::FindPadded). Where the
    // pass finds a needle, the runs start only near the places it finds
    // (StdNearFactor). The result is Std's on Text.
    void StdEntry(const char* Text, std::size_t Length, const char*& MatchStart,
                  const char*& MatchEnd) const noexcept
    {
        if (!StartsWithFactor(FSearch)) {
            StdAfterFactor(Text, true, MatchStart, MatchEnd);
            return;
        }
        const auto* t = reinterpret_cast<const unsigned char*>(Text);
        if (const unsigned char* hit = FFactor->FindPadded(t, Length))
            StdNearFactor(Text, Length, hit, MatchStart, MatchEnd);
        else
            MatchStart = MatchEnd = nullptr;
    }
    // For patterns with a line-head or line-tail anchor.
    void Anchored(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept;

    // For tests: every later search adds to *Counter the bytes its runs read
    // and the work of its backward pass (the filter's one pass not counted).
    void CountWork(std::uint64_t* Counter) noexcept { FWork = Counter; }

private:
    using Byte = unsigned char;
    struct Restarts;
    // Std once the factor has answered: the filter, then the runs, from the
    // place the filter names (no match starts before it, and the runs from
    // there on read only what follows).
    void StdAfterFactor(const char* Text, bool FactorFound, const char*& MatchStart,
                        const char*& MatchEnd) const noexcept
    {
        const char* from = Text;
        if (FactorFound && FFilter != nullptr && *Text != 0)
            from = reinterpret_cast<const char*>(
                FFilter->AcceptedFrom(reinterpret_cast<const unsigned char*>(Text)));
        if (!FactorFound || from == nullptr) {
            MatchStart = MatchEnd = nullptr;
            return;
        }
        StdRuns(from, MatchStart, MatchEnd);
    }
    // Std after the filter: a run from every start position in turn.
    void StdRuns(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept;
    // Std on a padded entry in which the factor's pass found a needle at
    // Hit: every match starts at most the factor's Lead bytes before a place
    // the pass finds, so the runs start only at the character boundaries
    // within that many bytes before each place found, in turn (from every
    // start position where the lead is unbounded).
    void StdNearFactor(const char* Text, std::size_t Length, const unsigned char* Hit,
                       const char*& MatchStart, const char*& MatchEnd) const noexcept;
    // The routines over bytes, as the tables read them; Read gets the bytes
    // each run read.
    const Byte* PrimBytes(const Byte* p, State s, std::uint64_t& Read) const noexcept;
    const Byte* HeadBytes(const Byte* p, State s, std::uint64_t& Read) const noexcept;
    void ScanBytes(const Byte* Text, const Byte*& MatchStart, const Byte*& MatchEnd,
                   Restarts& R) const noexcept;
    void StdRunsBytes(const Byte* Text, const Byte*& MatchStart,
                      const Byte*& MatchEnd) const noexcept;
    void StdNearFactorBytes(const Byte* Text, std::size_t Length, const Byte* Hit,
                            const Byte*& MatchStart, const Byte*& MatchEnd) const noexcept;
    // One start position of the Std runs: the run from p where its first
    // byte can begin a match, then p steps on (to where the reverse
    // automaton says once the runs outgrew their budget). True when the run
    // found the match (in MatchStart/MatchEnd).
    bool StdStep(const Byte*& p, bool StartAccepts, Restarts& R, const Byte*& MatchStart,
                 const Byte*& MatchEnd) const noexcept;
    // The Std run from p: records the longest match from p in
    // MatchStart/MatchEnd (untouched when there is none); returns where the
    // run stopped.
    const Byte* StdRun(const Byte* p, const Byte*& MatchStart,
                       const Byte*& MatchEnd) const noexcept;
    bool PrimMayMatchAt(const Byte* p) const noexcept;
    const Byte* Resume(TReverseRules Rules, const Byte* From, Restarts& R) const noexcept;

    const TMatchTables* FTables;
    const TMatchFilter* FFilter;    // null where none is built
    const TMatchReverse* FReverse;  // null where none is built
    const TMatchFactor* FFactor;    // null where the pattern has none
    unsigned char FSeparator;
    bool FHasLHead;
    bool FHasLTail;
    TSearchRoutine FSearch;
    Budget FBudget;
    std::uint64_t* FWork = nullptr;
};
