// TMatchCORE: runs the current DFA over zero-terminated CP932 text and finds
// the leftmost-longest match.
//
// Takes:    a text as a pointer to its first byte; the text ends at the first
//           zero byte, and nothing at or past that byte is ever read.
// Hands on: MatchStart / MatchEnd, pointers into the text (the first byte of
//           the match and the byte after it; both null when there is none).
// Owns:     nothing beyond its base; matching reads the current entry's
//           tables and changes nothing, and allocates nothing.
// Rules the results follow (the tables reproduce the DFA's list lookup):
//  - start positions step over whole characters; a trail byte is never one;
//  - a lead byte directly before the terminator counts as a single byte;
//  - a run that reaches the terminator ends there, even where the DFA has
//    transitions on code 0 (from a pattern's "\0"): the terminator is never
//    read as a character;
//  - the line-end test is made only where a run stopped (MatchPrim);
//  - a line head is the text's start or the byte after a line feed.
// Tests:    tests/regexp/test_match.cpp, tests/regexp/test_component.cpp.
#pragma once

#include "regexp/match_tables.h"
#include "regexp/regexp_component.h"

#include <cstdint>

enum TMatchCORE_LineSeparator : std::uint8_t { mcls_CRLF = 0, mcls_LF = 1 };

class TMatchCORE : public TRegularExpression {
public:
    using State = TMatchTables::State;  // a state number of CurrentTables()

    TMatchCORE() = default;

    TMatchCORE_LineSeparator LineSeparator() const noexcept { return FLineSepMode; }
    void SetLineSeparator(TMatchCORE_LineSeparator Mode) noexcept { FLineSepMode = Mode; }

    // The DFA's own transition lookup: walk the list (ascending CharBegin),
    // stop at the first CharBegin above Ch, return the target of the first
    // transition whose CharEnd is not below Ch; null when none fits. The
    // tables are made from exactly this lookup.
    static const TRE_DFAState* NextDFAState(const TRE_DFAState* State, REChar Ch) noexcept;
    bool IsLineSeparator(REChar Ch) const noexcept;

    // The end of the longest match from Text when the automaton starts in S
    // (None gives null), with the line-end rule at the place the run stopped.
    const char* MatchPrim(const char* Text, State S) const noexcept;
    // The same at a line head: the anchored and unanchored alternatives are
    // both tried and the longer wins; null when the anchored one fails.
    const char* MatchHead(const char* Text, State S) const noexcept;

    void MatchScan(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept;
    // For patterns without anchors.
    void MatchStd(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept;
    // For patterns with a line-head or line-tail anchor.
    void MatchAnchored(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept;

private:
    TMatchCORE_LineSeparator FLineSepMode = mcls_CRLF;
};
