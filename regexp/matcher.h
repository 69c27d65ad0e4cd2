// The search routines over one compiled pattern: its tables and its filter,
// with the line separator and the anchor flags.
//
// Takes:    a text as a pointer to its first byte (char, as the callers hold
//           texts; read as unsigned bytes); the text ends at the first zero
//           byte, and nothing at or past that byte is ever read.
// Hands on: the match as two pointers into the text, its first byte and the
//           byte after it (both null when there is none): the leftmost start,
//           then the longest end from it.
// Owns:     nothing; it refers to the tables and the filter of one cache
//           entry, which must outlive it. Matching changes nothing and
//           allocates nothing.
// Rules the results follow (the tables reproduce the DFA's list lookup):
//  - start positions step over whole characters; a trail byte is never one;
//  - a lead byte directly before the terminator counts as a single byte;
//  - a run that reaches the terminator ends there, even where the DFA has
//    transitions on code 0 (from a pattern's "\0"): the terminator is never
//    read as a character;
//  - the line-end test is made only where a run stopped (Prim);
//  - a line head is the text's start or the byte after a line feed.
// Tests:    tests/regexp/test_match.cpp (the match table),
//           tests/regexp/test_match_plain.cpp (every shortcut against the
//           routines as their definitions read), tests/regexp/test_component.cpp.
#pragma once

#include "regexp/match_filter.h"
#include "regexp/match_tables.h"

class TMatchRunner {
public:
    using State = TMatchTables::State;

    // Separator: the byte a line ends before (13 or 10). Filter may be null.
    TMatchRunner(const TMatchTables& Tables, const TMatchFilter* Filter, unsigned char Separator, bool HasLHead,
                 bool HasLTail) noexcept
        : FTables(&Tables), FFilter(Filter), FSeparator(Separator), FHasLHead(HasLHead), FHasLTail(HasLTail)
    {
    }

    // The end of the longest match from p when the automaton starts in s
    // (None gives null), with the line-end rule at the place the run stopped.
    const char* Prim(const char* p, State s) const noexcept;
    // The same at a line head: the anchored and unanchored alternatives are
    // both tried and the longer wins; null when the anchored one fails.
    const char* Head(const char* p, State s) const noexcept;

    // The three searches; each sets MatchStart and MatchEnd.
    void Scan(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept;
    // For patterns without anchors. The one place the filter is asked: a
    // text it refuses is answered after that one pass (inline, since most
    // entries of a list end there).
    void Std(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept
    {
        if (FFilter != nullptr && *Text != 0 && !FFilter->Accepts(reinterpret_cast<const unsigned char*>(Text))) {
            MatchStart = MatchEnd = nullptr;
            return;
        }
        StdRuns(Text, MatchStart, MatchEnd);
    }
    // For patterns with a line-head or line-tail anchor.
    void Anchored(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept;

private:
    using Byte = unsigned char;
    // Std after the filter: a run from every start position in turn.
    void StdRuns(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept;
    // The routines over bytes, as the tables read them.
    const Byte* PrimBytes(const Byte* p, State s) const noexcept;
    const Byte* HeadBytes(const Byte* p, State s) const noexcept;
    void ScanBytes(const Byte* Text, const Byte*& MatchStart, const Byte*& MatchEnd) const noexcept;
    void StdRunsBytes(const Byte* Text, const Byte*& MatchStart, const Byte*& MatchEnd) const noexcept;
    bool PrimMayMatchAt(const Byte* p) const noexcept;

    const TMatchTables* FTables;
    const TMatchFilter* FFilter;  // null where none is built
    unsigned char FSeparator;
    bool FHasLHead;
    bool FHasLTail;
};
