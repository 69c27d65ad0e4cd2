// Code page 932 (Shift-JIS) byte classes, stepping (forward and backward)
// and case conversion.
//
// A double-byte character is a lead byte (0x81-0x9F or 0xE0-0xFC) followed by
// any trail byte. Where the text ends directly after a lead byte, that lead
// byte is a character of its own: no reader ever steps past the end. Case
// conversion follows the code page's rules, which change only the ASCII
// letters: half-width katakana, lead and trail bytes of double-byte
// characters and every other byte stay as they are.
// Tests: tests/platform/test_encoding.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr bool IsDBCSLeadByte(unsigned char b) noexcept
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// --- stepping ----------------------------------------------------------------

// Bytes (1 or 2) of the character that starts at s[i], i < s.size().
constexpr std::size_t DBCSCharLength(std::string_view s, std::size_t i) noexcept
{
    return IsDBCSLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// The same in a zero-terminated buffer, where the first zero byte ends the
// text: p stands on a byte that is not the terminator.
constexpr std::size_t DBCSCharLength(const unsigned char* p) noexcept
{
    return IsDBCSLeadByte(p[0]) && p[1] != 0 ? 2 : 1;
}

// Reads the character at p in a zero-terminated buffer (p not on the
// terminator) and moves p past it: lead byte * 256 + trail byte, or the
// byte itself.
constexpr std::uint16_t ReadDBCSChar(const unsigned char*& p) noexcept
{
    const unsigned char b = p[0];
    if (IsDBCSLeadByte(b) && p[1] != 0) {
        const auto c = static_cast<std::uint16_t>((b << 8) | p[1]);
        p += 2;
        return c;
    }
    ++p;
    return b;
}

// The start of the run of lead-range bytes that ends at x, not before from.
constexpr const unsigned char* DBCSLeadRunStart(const unsigned char* from,
                                                const unsigned char* x) noexcept
{
    while (x > from && IsDBCSLeadByte(x[-1])) --x;
    return x;
}

// Whether the byte at x starts a character, given that `from` (at or before
// x) does and no terminator lies between them. A byte outside the lead-byte
// ranges ends a character wherever it stands, so only the run of lead-range
// bytes just before x counts: from its start they pair up as lead and trail.
constexpr bool IsDBCSBoundary(const unsigned char* from, const unsigned char* x) noexcept
{
    return (x - DBCSLeadRunStart(from, x)) % 2 == 0;
}

// The last character boundary at or before x, on the same terms: x itself,
// or the byte before it where x is a trail byte.
constexpr const unsigned char* DBCSBoundaryAtOrBefore(const unsigned char* from,
                                                      const unsigned char* x) noexcept
{
    return x - (x - DBCSLeadRunStart(from, x)) % 2;
}

// Reads the characters of [From, End) from the last to the first, as the
// forward readers divide them: From is a character boundary, End one too or
// the terminator's place. A byte outside the lead-byte ranges ends a
// character wherever it stands, so each run of lead-range bytes is measured
// back to its start once and then read two bytes a step: every byte is
// looked at at most twice, however long the run (kanji whose trail bytes
// lie in the lead range make long ones).
class TDBCSBackward {
public:
    constexpr TDBCSBackward(const unsigned char* From, const unsigned char* End) noexcept
        : FFrom(From), FAt(End), FPairsFrom(End)
    {
    }

    // The start of the character read last (End before the first read).
    constexpr const unsigned char* At() const noexcept { return FAt; }
    constexpr bool AtFrom() const noexcept { return FAt == FFrom; }

    // Moves to the start of the character before At() (which is not From)
    // and returns its code, as ReadDBCSChar reads it there.
    constexpr std::uint16_t Prev() noexcept
    {
        if (FAt == FPairsFrom && MeasureRun()) {
            --FAt;
            return FAt[0];
        }
        FAt -= 2;
        return static_cast<std::uint16_t>((FAt[0] << 8) | FAt[1]);
    }

private:
    // Sets FPairsFrom to the start of the run of lead-range bytes that ends
    // at FAt, or at FAt - 1 before a byte outside the ranges. Returns whether
    // the character before FAt is a single byte: a byte outside the ranges
    // after an even run, or a lone lead byte (which only the terminator can
    // follow) ending an odd one. The bytes from FPairsFrom up to that
    // character then pair up as lead and trail.
    constexpr bool MeasureRun() noexcept
    {
        const bool endsOutside = !IsDBCSLeadByte(FAt[-1]);
        const unsigned char* last = endsOutside ? FAt - 1 : FAt;
        const unsigned char* y = DBCSLeadRunStart(FFrom, last);
        FPairsFrom = y;
        const bool odd = (last - y) % 2 != 0;
        return endsOutside != odd;
    }

    const unsigned char* FFrom;
    const unsigned char* FAt;
    const unsigned char* FPairsFrom;  // [FPairsFrom, FAt) pairs up, unless measured anew
};

// --- case ------------------------------------------------------------------------

constexpr unsigned char AnsiUpperChar(unsigned char c) noexcept
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

constexpr unsigned char AnsiLowerChar(unsigned char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Byte-wise conversion of the ASCII letters of `s`. Trail bytes in the
// letter ranges are converted too, exactly as a byte-wise conversion does;
// callers that care about whole characters must not use these.
std::string AnsiLowerCase(std::string_view s);
std::string AnsiUpperCase(std::string_view s);
