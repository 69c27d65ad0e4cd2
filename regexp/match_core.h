// TMatchCORE: the component's matcher, the search routines of matcher.h
// bound to the current cache entry and the chosen line separator.
//
// Takes:    a text as a pointer to its first byte; the text ends at the first
//           zero byte, and nothing at or past that byte is ever read.
// Hands on: MatchStart / MatchEnd, pointers into the text (the first byte of
//           the match and the byte after it; both null when there is none),
//           by the rules of matcher.h.
// Owns:     its runner, which refers to the current entry's tables, filter
//           and reverse automaton; it is made again after every assignment (failed ones
//           included: a failed compile makes entry 0 current and may have
//           evicted the entry it referred to) and every separator change.
// Tests:    tests/regexp/test_match.cpp, tests/regexp/test_component.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "regexp/matcher.h"
#include "regexp/regular_expression.h"

enum TMatchCORE_LineSeparator : std::uint8_t { mcls_CRLF = 0, mcls_LF = 1 };

class TMatchCORE : public TRegularExpression {
public:
    using State = TMatchTables::State;  // a state number of CurrentTables()

    TMatchCORE();

    // The inherited assignment, then the runner for the current entry.
    void WriteRegExp(const std::string& Value) override;

    TMatchCORE_LineSeparator LineSeparator() const noexcept { return FLineSepMode; }
    void SetLineSeparator(TMatchCORE_LineSeparator Mode) noexcept;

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
    void MatchStd(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept
    {
        FRunner.Std(Text, MatchStart, MatchEnd);
    }
    // The same for an entry of the list (see TMatchRunner::StdEntry).
    void MatchStdEntry(const char* Text, std::size_t Length, const char*& MatchStart,
                       const char*& MatchEnd) const noexcept
    {
        FRunner.StdEntry(Text, Length, MatchStart, MatchEnd);
    }
    // For patterns with a line-head or line-tail anchor.
    void MatchAnchored(const char* Text, const char*& MatchStart,
                       const char*& MatchEnd) const noexcept;

private:
    TMatchRunner CurrentRunner() const noexcept;

    TMatchCORE_LineSeparator FLineSepMode = mcls_CRLF;
    TMatchRunner FRunner;
};
