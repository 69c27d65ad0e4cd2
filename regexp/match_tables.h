// The matcher's flat form of one finished DFA.
//
// Takes:    a built TRE_DFA (read only; it must outlive nothing here, the
//           tables copy what they need) and the two anchor codes.
// Hands on: state numbers 0 .. StateCount() - 1 (0 is the start state), a
//           step function over the codes a text can contain, the accepting
//           flag, and for each state the results of the list lookup on the
//           line-head and line-tail codes.
// Owns:     its own arrays; made once per compile and kept beside the DFA in
//           the component's cache entry, so matching never allocates.
// Invariant: Next(s, ch) equals the list lookup of the DFA (walk the sorted
//           transitions, stop at the first CharBegin above ch, take the first
//           one whose CharEnd is not below ch) for every code 1 .. 0xFCFF,
//           except that a target from which no accepting state and no
//           line-tail transition can be reached is reported as `Dead`.
// Filter:   FilterAccepts(text) is true exactly when some run of the DFA,
//           started at a character boundary, reaches an accepting state;
//           its three ways (byte steps, two-byte steps, skips to a single
//           start byte) give the same answer.
// Tests:    tests/regexp/test_match.cpp (hand-built DFAs, table against list
//           mode), tests/regexp/test_component.cpp (through TAWKStr),
//           tests/regexp/test_match_plain.cpp (every fast path against the
//           routines as their definitions read, on random patterns and texts).
#pragma once

#include "regexp/dfa.h"
#include "regexp/scanner.h"

#include <array>
#include <cstdint>
#include <vector>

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
        : TMatchTables(DFA.StartState(), LHeadCode, LTailCode, MaxTableEntries)
    {
    }
    // From a start state and the states reachable from it (tests build such
    // records by hand).
    TMatchTables(const TRE_DFAState* StartState, REChar LHeadCode, REChar LTailCode,
                 std::size_t MaxTableEntries = DefaultMaxTableEntries);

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

    // The existence filter: a byte-driven deterministic automaton whose
    // state after some characters stands for the set of runs, started at
    // every character boundary so far, that are still alive. It reaches its
    // found state exactly when a run from some start position has reached an
    // accepting state, and its end state at the terminator otherwise; so a
    // text on which it ends has no match for MatchStd (which makes no
    // line-end test). It reads one byte per step (a lead byte leads to an
    // intermediate state; a lead byte before the terminator counts as a
    // single byte, as everywhere) and never reads past the terminator.
    // Bytes that act alike in every state share a column, so the rows stay
    // a few kilobytes and in the first-level cache.
    // Built in table mode while it stays below MaxFilterEntries.
    static constexpr std::size_t MaxFilterEntries = std::size_t{1} << 22;
    static constexpr std::int32_t MaxSearchStates = 4096;
    bool HasFilter() const noexcept { return !FFilter.empty(); }
    // Whether some run over the zero-terminated text p accepts.
    bool FilterAccepts(const unsigned char* p) const noexcept
    {
        if (FSkipByte >= 0)
            return FilterSkipping(p);
        if (!FPairs.empty())
            return FilterPairs(p);
        std::int32_t off = 0;
        do
            off = FFilter[static_cast<std::size_t>(off) + FByteClass[*p++]];
        while (off < FFilterSpecial);
        return off == FFilterFound;
    }
    // The one byte that can take the filter out of its start row within a
    // character (-1 when there are more, or none): the filter then jumps
    // between its occurrences at character boundaries with memchr.
    std::int32_t SkipByte() const noexcept { return FSkipByte; }
    // Two bytes a step while the filter is in its start row or in a row
    // right after a lead byte from there (the rows a text that does not
    // match keeps it in): one table lookup per two bytes, built while it
    // stays below MaxPairEntries (a few microseconds of a compile).
    static constexpr std::size_t MaxPairEntries = 16384;  // int16 entries
    bool HasPairs() const noexcept { return !FPairs.empty(); }

    // The step on a code read from a text (1 .. 0xFCFF; never 0, which ends
    // every run before a lookup).
    State Next(State s, REChar ch) const noexcept
    {
        if (!FNext.empty())
            return FNext[static_cast<std::size_t>(s) * FClassCount + ClassOf(ch)];
        return ListNext(s, ch);
    }

private:
    struct Trans {
        REChar CharBegin, CharEnd;
        State Target;
    };

    std::uint16_t ClassOf(REChar ch) const noexcept
    {
        if (ch < 0x100)
            return FSingleClass[ch];
        return FRows[FRowOfLead[ch >> 8]][ch & 0xFF];
    }
    State ListNext(State s, REChar ch) const noexcept;

    void Number(const TRE_DFAState* StartState);
    void CopyLists(REChar LHeadCode, REChar LTailCode);
    void MarkDead();
    void SweepState(State s, const std::vector<std::uint32_t>& cuts, std::vector<State>& columns) const;
    void BuildClasses(std::size_t MaxTableEntries);
    void BuildCanBegin();
    std::vector<std::int32_t> BuildSearch(std::vector<std::uint8_t>& found, std::size_t MaxSets) const;
    void BuildFilter();
    void ChooseSkipByte(std::size_t LeadRowsAt, const std::array<std::int32_t, 256>& KindOf);
    bool FilterSkipping(const unsigned char* p) const noexcept;
    void BuildPairs(std::size_t LeadRowsAt, std::size_t Kinds);
    bool FilterPairs(const unsigned char* p) const noexcept;

    std::vector<const TRE_DFAState*> FStates;  // by number; used while building
    std::vector<std::uint8_t> FAccepted, FHasTail;
    std::vector<State> FHeadNext;
    std::vector<std::uint8_t> FDead;
    std::vector<std::vector<Trans>> FLists;  // per state, in list order

    std::int32_t FClassCount = 0;
    std::array<std::uint16_t, 256> FSingleClass{};
    std::array<std::uint16_t, 256> FRowOfLead{};
    std::vector<std::array<std::uint16_t, 256>> FRows;
    std::vector<State> FNext;  // StateCount * ClassCount, or empty
    std::array<std::uint8_t, 256> FCanBegin{};
    // The filter: rows of FFilterWidth entries, one per byte class
    // (FByteClass), each entry the offset (row * FFilterWidth) of the next
    // row; the found and end rows are the last two, at or above
    // FFilterSpecial. Byte 0 has a class of its own.
    std::vector<std::int32_t> FFilter;
    std::array<std::uint8_t, 256> FByteClass{};
    std::int32_t FFilterWidth = 0;
    std::int32_t FFilterSpecial = 0, FFilterFound = 0;
    std::int32_t FSkipByte = -1;
    // The pair table: per hot row, FFilterWidth squared entries (first
    // byte's class * width + second byte's class). An entry >= 0 is the next
    // hot row's start in FPairs; an entry < 0 leaves the hot rows for the
    // filter offset FPairExit[-entry - 1].
    std::vector<std::int16_t> FPairs;
    std::vector<std::int32_t> FPairExit;
    std::vector<std::int32_t> FHotOffset;  // filter offset of each hot row
    std::array<std::int32_t, 256> FPairFirst{};  // FByteClass * width
    std::int32_t FPairStride = 0;               // width squared
};
