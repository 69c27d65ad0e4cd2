// The required factor of one pattern, derived from its parse tree: byte
// strings of which every match must contain one, handed on as needles for
// the searcher (match_factor.h), which looks for them before any automaton
// runs.
//
// Takes:    the parse tree's head node (read only while deriving; nil for a
//           pattern that matches nothing).
// Hands on: the needles (none where the pattern has no factor worth a pass):
//           each needle's bytes, the place of its rarest pair of bytes, and
//           its lead.
// Owns:     nothing; the needles are the caller's.
// Invariant: every code sequence the pattern matches contains one needle's
//           codes as a contiguous run (a code of 0x100 or more as its two
//           bytes, a smaller one as its byte); no needle is empty or holds a
//           zero byte; every match starts at most Lead bytes before the
//           place of a needle's pair inside it.
// Derived:  from the pattern's top-level concatenation: a run of elements
//           that each match one fixed string (kanji and other characters no
//           dictionary widens stay such literals in a widened pattern), or
//           one element that matches one of a few fixed strings, none empty
//           (a widened character's alternatives), or two such neighbouring
//           elements together (every string of the one followed by every
//           string of the other: two widened letters, whose single-byte
//           spellings alone stand in nearly every entry). Of these the one
//           whose rarest pairs of bytes are least common in Japanese text is
//           taken; none where each holds a byte that nearly every entry
//           holds, since it would refuse nothing and cost a pass. A needle's
//           lead (the most bytes a match holds before its pair) is the
//           longest the elements before it match, plus the needle's place in
//           its string; unbounded past an element of unknown strings.
// Work:     bounded by the sets' sizes below, whatever the tree's size
//           beyond its top-level concatenation.
// Tests:    tests/regexp/test_required_factor.cpp (what is derived from
//           which patterns, and the leads); tests/regexp/test_match_plain.cpp
//           and tests/regexp/test_component.cpp (the searches that use it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TRE_Node;

class TRequiredFactor {
public:
    // Up to eight alternatives of one element: a widened kana has five or
    // six, a widened letter four; more would make the byte set common.
    static constexpr std::size_t MaxAlternatives = 8;
    // Up to sixteen strings of two neighbouring elements together (two
    // widened letters: four times four).
    static constexpr std::size_t MaxNeedles = 16;
    // A longer literal run is cut to this many bytes around its rarest byte:
    // any part of a required run is required, and the cut bounds the
    // comparison at each place a searcher finds.
    static constexpr std::size_t MaxNeedleBytes = 16;

    // A bound that is none (an element before the factor matches strings of
    // any length).
    static constexpr std::size_t Unbounded = SIZE_MAX;

    struct Needle {
        std::string Bytes;     // never empty, never holds a zero byte
        std::size_t AnchorAt;  // the place of its rarest pair of adjacent bytes
        // The most bytes a match holds before the needle's pair: where the
        // needle's string stands in the match, plus its bytes before the
        // pair (Unbounded where that is not known).
        std::size_t Lead;
    };

    // The needles of the tree under Head; empty where there is no factor.
    static std::vector<Needle> Derive(const TRE_Node* Head);
};
