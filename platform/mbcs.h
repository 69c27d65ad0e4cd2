// Code page 932 (Shift-JIS) byte classes and case conversion.
//
// A double-byte character is a lead byte (0x81-0x9F or 0xE0-0xFC) followed by
// any trail byte. Case conversion follows the code page's rules, which change
// only the ASCII letters: half-width katakana, lead and trail bytes of
// double-byte characters and every other byte stay as they are.
#pragma once

#include <string>
#include <string_view>

constexpr bool IsDBCSLeadByte(unsigned char b) noexcept
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Byte-wise conversion of the ASCII letters of `s`. Trail bytes in the
// letter ranges are converted too, exactly as a byte-wise conversion does;
// callers that care about whole characters must not use these.
std::string AnsiLowerCase(std::string_view s);
std::string AnsiUpperCase(std::string_view s);
