// The search routines written exactly as their definitions read, for tests
// only: every step walks the current DFA's sorted transition lists with
// TMatchCORE::NextDFAState and reads characters with PCharGetREChar; no
// tables, no filter, no skipping. The differential tests hold the
// component's fast routines to these answers. Never linked into the program.
//
// The two rules the definitions leave open are taken as the matcher takes
// them: a run that reads the terminator ends there (also where the DFA has
// a transition on code 0), and a lead byte just before the terminator is a
// single byte.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "regexp/awk_str.h"

// Match of the component's current pattern, LineSeparator and routine
// (MatchStd, or MatchAnchored when the DFA has a line anchor) on the text up
// to its first zero byte: the 1-based byte position and length, {0, 0} when
// there is none.
std::pair<int, int> PlainMatch(const TAWKStr& re, std::string_view text);

// Runs a set of search routines (Std and Anchored, as the component binds
// them: Anchored where the DFA has a line anchor) on the text up to its
// first zero byte, in the same form.
template <class Routines>
std::pair<int, int> RunRoutines(const TAWKStr& re, const Routines& routines, std::string_view text)
{
    const std::string s(text);  // the terminator the routines read up to
    const char* ms = nullptr;
    const char* me = nullptr;
    if (re.HasLHead() || re.HasLTail())
        routines.Anchored(s.c_str(), ms, me);
    else
        routines.Std(s.c_str(), ms, me);
    if (ms == nullptr) return {0, 0};
    return {static_cast<int>(ms - s.c_str()) + 1, static_cast<int>(me - ms)};
}
