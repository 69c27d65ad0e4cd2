// TAWKStr, the component a window holds: the matcher (match_core.h) with the
// search routine bound to the current pattern, and the dictionary flags.
//
// Takes:    a pattern through SetRegExp (or the two dictionary flags, which
//           assign the current pattern again), texts through Match.
// Hands on: Match's 1-based byte position and byte length of the
//           leftmost-longest match (0 and 0 when there is none).
// Owns:     TAWKStr adds only the bound search routine; the built-in
//           fuzzy-character dictionary is shared, never owned.
// Invariant: FMatchProc is MatchAnchored exactly when ChooseSearch
//           (matcher.h) picks the anchored search for the current pattern
//           (its DFA has a line anchor); it is chosen at every successful
//           assignment and kept when an assignment raises.
// Tests:    tests/regexp/test_component.cpp (match table, cache, dictionary
//           flags), tests/regexp/test_match.cpp, tests/regexp/test_match_plain.cpp
//           (the fast search against the plain routines), tests/tools/ (re_match).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "regexp/match_core.h"
#include "regexp/regular_expression.h"

class TAWKStr : public TMatchCORE {
public:
    using TMatchProc = void (TMatchCORE::*)(const char*, const char*&, const char*&) const noexcept;

    // Installs the built-in fuzzy-character dictionary (flag still off); the
    // empty pattern is current and MatchStd is bound.
    TAWKStr();

    // The inherited assignment, then the search routine for the new DFA.
    void WriteRegExp(const std::string& Value) override;

    bool UseFuzzyCharDic() const;
    bool UseSynonymDic() const;
    // Set the preprocessor's flag, then assign RegExp() again (also when the
    // value does not change); raises as SetRegExp does.
    void SetUseFuzzyCharDic(bool Value);
    void SetUseSynonymDic(bool Value);

    // Matches the current pattern against S, which ends at its first zero
    // byte. Returns MatchPos: the 1-based byte position, or 0.
    std::int32_t Match(const std::string& S, std::int32_t& MatchPos,
                       std::int32_t& MatchLen) const noexcept;
    // The same for a zero-terminated text (an entry's bytes, for example).
    std::int32_t Match(const char* S, std::int32_t& MatchPos,
                       std::int32_t& MatchLen) const noexcept;
    // Readable bytes that an entry keeps after its last one, its zero byte
    // among them, as the list keeps them (TLightStrings::ReadPadding).
    static constexpr std::size_t EntryPadding = TMatchFactor::Padding;
    // The same for an entry of the list: S.data() is matched as a
    // zero-terminated text, and its known size and the bytes after it spare
    // the required factor's pass a strlen and its byte steps. A zero byte
    // and EntryPadding - 1 more readable bytes (of any value) must follow
    // S; S may hold zero bytes itself, and the result is then still the
    // zero-terminated text's.
    // Inline: a lookup calls it once per entry, and most entries end at the
    // factor's first step.
    std::int32_t MatchEntry(std::string_view S, std::int32_t& MatchPos,
                            std::int32_t& MatchLen) const noexcept
    {
        const char* start = nullptr;
        const char* end = nullptr;
        if (FStdBound)
            MatchStdEntry(S.data(), S.size(), start, end);
        else
            (this->*FMatchProc)(S.data(), start, end);
        return Report(S.data(), start, end, MatchPos, MatchLen);
    }

    TMatchProc MatchProc() const noexcept { return FMatchProc; }

private:
    // Match's answer from the match found in the text at S. Positions and
    // lengths are 32-bit: a match that they cannot express (in a text of
    // 2 GB or more) is reported as none rather than as a wrong place.
    static std::int32_t Report(const char* S, const char* Start, const char* End,
                               std::int32_t& MatchPos, std::int32_t& MatchLen) noexcept
    {
        constexpr std::ptrdiff_t Largest = std::numeric_limits<std::int32_t>::max();
        if (Start == nullptr || Start - S >= Largest || End - Start > Largest) {
            MatchPos = MatchLen = 0;
            return 0;
        }
        MatchPos = static_cast<std::int32_t>(Start - S) + 1;
        MatchLen = static_cast<std::int32_t>(End - Start);
        return MatchPos;
    }

    TMatchProc FMatchProc = &TMatchCORE::MatchStd;
    // Whether FMatchProc is MatchStd, set with it: Match reads one byte
    // where comparing the member pointer would take two words and two tests.
    bool FStdBound = true;
};
