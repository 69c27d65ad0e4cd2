// The plain search inside one text: where a needle occurs, byte by byte,
// the ASCII letters compared without case.
//
// Takes:    a needle (not empty; viewed, so it must outlive the search) and
//           texts as [From, End) after which 16 bytes can be read (the
//           entry list keeps that padding after every entry).
// Hands on: Find: the first position at or after From where the needle's
//           bytes equal the text's, the bytes 0x61 to 0x7A taken for 0x41 to
//           0x5A on both sides and every other byte as itself. Positions
//           step one byte at a time, so a match may begin at a trail byte.
// Work:     linear in the text. A 16-byte filter on the needle's first two
//           bytes (both case forms) finds the candidates, and each is
//           compared in full; once the comparisons have read more than
//           Budget.Factor bytes per byte passed (plus Budget.Slack), the rest
//           of the text is searched with the two-way algorithm (Crochemore
//           and Perrin), which compares each byte at most twice.
// Owns:     nothing; it keeps the needle's factorisation for the two-way
//           search, made once.
// Tests:    tests/entries/test_find_text.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class TFoldedSearch {
public:
    // What the candidates' comparisons may read before the two-way search
    // takes over: Factor bytes per byte the candidates have passed, and Slack
    // bytes besides, so that an ordinary entry (a few dozen bytes, a
    // candidate or two) never needs it.
    struct Budget {
        std::uint64_t Factor, Slack;
    };
    static constexpr Budget DefaultBudget{4, 256};

    explicit TFoldedSearch(std::string_view Needle, Budget Limit = DefaultBudget) noexcept;

    // The first place in [From, End) where the needle occurs, or null.
    // Compared, when given, gets the bytes the comparisons read (the filter
    // reads each byte of the text once besides).
    const unsigned char* Find(const unsigned char* From, const unsigned char* End,
                              std::uint64_t* Compared = nullptr) const noexcept;

private:
    const unsigned char* TwoWay(const unsigned char* From, const unsigned char* End,
                                std::uint64_t& Compared) const noexcept;

    const unsigned char* FNeedle;
    std::size_t FSize;
    Budget FBudget;
    // The two-way factorisation: the needle is split before FSuffix (its
    // critical position); FPeriod is the period of the whole needle when it
    // is periodic (FPeriodic), else a shift that cannot skip a match.
    std::size_t FSuffix = 0, FPeriod = 1;
    bool FPeriodic = false;
};
