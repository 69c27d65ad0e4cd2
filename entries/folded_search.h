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
// Owns:     nothing; it keeps the filter's bytes and the needle's
//           factorisation for the two-way search, made once.
// Tests:    tests/entries/test_find_text.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/mbcs.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    // reads each byte of the text once besides). Inline, with the filter,
    // so that a search over many short entries pays no call for each.
    const unsigned char* Find(const unsigned char* From, const unsigned char* End,
                              std::uint64_t* Compared = nullptr) const noexcept;

private:
    // The filter's bytes: the lower and the upper case form of the
    // needle's first byte, then of its second (0 for a needle of one),
    // each 16 times over, as the 16-byte comparisons want them.
    struct Forms {
        alignas(16) unsigned char Rows[4][16];
    };

    static const unsigned char* NextCandidate(const unsigned char* p, const unsigned char* end,
                                              const Forms& forms, bool second) noexcept;
    static std::size_t FoldedPrefix(const unsigned char* a, const unsigned char* b,
                                    std::size_t n) noexcept;
    const unsigned char* TwoWay(const unsigned char* From, const unsigned char* End,
                                std::uint64_t& Compared) const noexcept;

    const unsigned char* FNeedle;
    std::size_t FSize;
    Budget FBudget;
    Forms FForms;
    // The two-way factorisation: the needle is split before FSuffix (its
    // critical position); FPeriod is the period of the whole needle when it
    // is periodic (FPeriodic), else a shift that cannot skip a match.
    std::size_t FSuffix = 0, FPeriod = 1;
    bool FPeriodic = false;
};

// How many bytes from the start of a and b are equal, folded (at most n).
inline std::size_t TFoldedSearch::FoldedPrefix(const unsigned char* a, const unsigned char* b,
                                               std::size_t n) noexcept
{
    std::size_t i = 0;
    while (i < n && AnsiUpperChar(a[i]) == AnsiUpperChar(b[i])) ++i;
    return i;
}

// The first position in [p, end) whose byte is one of the first byte's
// forms and, when the needle has a second byte (second), whose next byte is
// one of its forms; or a position at or past end when there is none. Only a
// filter: the caller compares the whole needle at each candidate. Loads 16
// bytes at a time and so may read up to 16 bytes past `end`, which the
// caller's padding allows.
inline const unsigned char* TFoldedSearch::NextCandidate(const unsigned char* p,
                                                         const unsigned char* end,
                                                         const Forms& forms, bool second) noexcept
{
#ifdef __SSE2__
    const auto row = [&](int i) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(forms.Rows[i]));
    };
    const __m128i l0 = row(0), u0 = row(1), l1 = row(2), u1 = row(3);
    for (; p < end; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, l0), _mm_cmpeq_epi8(v, u0));
        if (second) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            hit = _mm_and_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(w, l1), _mm_cmpeq_epi8(w, u1)));
        }
        // A hit past `end` is returned as it is: the caller stops there.
        if (auto m = static_cast<unsigned>(_mm_movemask_epi8(hit))) return p + __builtin_ctz(m);
    }
    return end;
#else
    const auto is = [&](unsigned char c, int i) {
        return c == forms.Rows[2 * i][0] || c == forms.Rows[2 * i + 1][0];
    };
    for (; p < end; ++p)
        if (is(p[0], 0) && (!second || is(p[1], 1))) return p;
    return end;
#endif
}

inline const unsigned char* TFoldedSearch::Find(const unsigned char* From, const unsigned char* End,
                                                std::uint64_t* Compared) const noexcept
{
    const std::size_t n = FSize;
    if (End < From || static_cast<std::size_t>(End - From) < n) return nullptr;
    const unsigned char* last = End - n;  // the last start
    std::uint64_t compared = 0;
    const unsigned char* found = nullptr;
    const unsigned char* p = From;
    while ((p = NextCandidate(p, last + 1, FForms, n > 1)) <= last) {
        const std::size_t same = FoldedPrefix(p + 1, FNeedle + 1, n - 1);
        compared += same + 1;
        if (same == n - 1) {
            found = p;
            break;
        }
        ++p;
        if (compared > FBudget.Factor * static_cast<std::uint64_t>(p - From) + FBudget.Slack) {
            found = TwoWay(p, End, compared);
            break;
        }
    }
    if (Compared != nullptr) *Compared += compared;
    return found;
}
