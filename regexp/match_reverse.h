// The reverse automaton of one pattern's tables: where in a text a match can
// start, found in one backward pass, so that a search need not run the
// tables from every start position.
//
// Takes:    a TMatchTables in table mode (read only; it must outlive this),
//           and for each question a text as [From, End): From a character
//           boundary, End the terminator's place.
// Hands on: Leftmost: the first boundary x at or after From at which a run
//           of the tables from their start state finds a match (or, at a
//           line head after From, a run from the state after the line-head
//           code), by the rules of one of the search routines:
//            - Std:  the run reaches an accepting state;
//            - Prim: the same, or the run stops (no transition fits) at a
//              separator or the terminator in a state with a line-tail
//              transition.
//           A run from a state at x finds one exactly when the state is in
//           the set R(x), and R(x) follows from R(x') for the next boundary
//           x' and the character between them:
//             R(End) = accepting states (Prim: and those with a line-tail
//                      transition);
//             R(x)   = accepting states, the states whose step on the
//                      character is in R(x'), and (Prim, the character the
//                      separator) the states with a line-tail transition and
//                      no step on it.
//           The automaton's states are these sets, its columns the tables'
//           classes and, for Prim, the separators CR and LF apart.
// Owns:     its states and transitions, made as a backward pass first needs
//           them (never at compile time: most patterns never need it), and
//           kept with the pattern's tables. At most MaxEntries transitions
//           and MaxMembers set members are kept; past that they are dropped
//           and made again as needed, so memory stays bounded and each
//           character costs at most one set computation. Leftmost is const
//           but fills these: a component and its cache entry are used by one
//           thread at a time.
// Invariant: the states are exactly the sets the recurrence gives; equal sets
//           are one state; a transition, once made, is what the recurrence
//           gives for its set and column.
// Tests:    tests/regexp/test_match_linear.cpp (the search turned to it at
//           once, against the plain routines and the reference matcher; the
//           work on long texts).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "regexp/match_tables.h"

enum class TReverseRules : std::uint8_t { Std = 0, Prim = 1 };

class TMatchReverse {
public:
    // Transitions (4 bytes each) and set members (4 bytes each) kept at
    // most: 4 MB each. A literal of 10,000 characters makes 10,000 states of
    // two members and five columns; what passes the bounds is an automaton
    // whose states grow exponentially, which then costs a set computation
    // per character instead of a table read.
    static constexpr std::size_t MaxEntries = std::size_t{1} << 20;
    static constexpr std::size_t MaxMembers = std::size_t{1} << 20;

    explicit TMatchReverse(const TMatchTables& Tables) : FTables(&Tables) {}
    TMatchReverse(const TMatchReverse&) = delete;
    TMatchReverse& operator=(const TMatchReverse&) = delete;

    struct Start {
        const unsigned char* At = nullptr;  // null: no match starts in [From, End]
        bool LineHead = false;              // the start is one by the line-head rule
    };
    // The leftmost start at or after From. Separator (13 or 10) is the byte a
    // line ends before (Prim only). With LineHeads, a boundary after From
    // that follows a line feed also starts a match when the state after the
    // line-head code is in its set (the start From itself is not tried so).
    // Adds the bytes it read and the set members it computed to Work.
    // Returns false, with nothing found, only when memory for the states
    // cannot be had; the caller then goes on without it.
    bool Leftmost(TReverseRules Rules, const unsigned char* From, const unsigned char* End,
                  unsigned char Separator, bool LineHeads, Start& Result,
                  std::uint64_t& Work) const noexcept;

    // For tests: the states made so far under Rules.
    std::int32_t StateCount(TReverseRules Rules) const noexcept;

private:
    // The states under one set of rules, numbered as they are made.
    struct Automaton {
        std::int32_t Width = 0;             // columns
        std::vector<std::int32_t> SetAt;    // state i's members: Members[SetAt[i] .. SetAt[i + 1])
        std::vector<std::int32_t> Members;  // sorted table states
        std::vector<std::int32_t> Trans;    // state * Width + column; -1 not made yet
        std::vector<std::uint8_t> Flags;    // StartIn | HeadIn
        std::vector<std::int32_t> Slots;    // open addressing over state numbers, -1 empty
        std::int32_t Initial = -1;          // R(End), once made
        std::uint32_t Generation = 0;       // how often every state was dropped
    };
    static constexpr std::uint8_t StartIn = 1, HeadIn = 2;
    // One table state that steps into another on a class.
    struct Pre {
        std::uint16_t Class;
        std::int32_t Source;
    };

    void Prepare() const;
    std::int32_t Initial(Automaton& A, TReverseRules Rules, std::uint64_t& Work) const;
    // The transition not made yet from State on Column: made and kept.
    std::int32_t Step(Automaton& A, std::int32_t State, std::int32_t Column,
                      std::uint64_t& Work) const;
    std::int32_t Intern(Automaton& A, std::uint64_t& Work) const;
    static std::uint64_t Hash(const std::int32_t* Set, std::size_t Size) noexcept;
    static void Drop(Automaton& A) noexcept;
    void Add(std::int32_t State) const;
    void AddAll(const std::vector<std::int32_t>& States) const;

    const TMatchTables* FTables;
    mutable bool FPrepared = false;
    mutable std::array<Automaton, 2> FAutomata;  // by TReverseRules
    // The steps of the tables backward: for table state t, the states that
    // step into it, FPre[FPreAt[t] .. FPreAt[t + 1]), by ascending class.
    mutable std::vector<std::int32_t> FPreAt;
    mutable std::vector<Pre> FPre;
    mutable std::vector<std::int32_t> FAccepting;  // the accepting states
    mutable std::vector<std::int32_t> FTailEnd;    // accepting or with a line-tail transition
    // With a line-tail transition and no step on CR (0) or LF (1).
    mutable std::array<std::vector<std::int32_t>, 2> FTailStop;
    // Scratch of one set computation: the members so far and their marks.
    mutable std::vector<std::int32_t> FSet;
    mutable std::vector<std::uint8_t> FMark;
};
