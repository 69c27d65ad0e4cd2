// Bytes as hexadecimal for failure messages ("82 A0 61"), and the names of
// table-driven cases built from their texts. Test-only.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

inline std::string Hex(std::string_view s)
{
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out.empty() ? "(empty)" : out;
}

// Hex of the first bytes only, with the length: a case's description, which
// for a pattern of 100,000 bytes would otherwise fill the screen.
inline std::string HexBrief(std::string_view s)
{
    constexpr std::size_t Shown = 32;  // as much as fits a line beside the test's name
    if (s.size() <= Shown) return Hex(s);
    return Hex(s.substr(0, Shown)) + "... (" + std::to_string(s.size()) + " bytes)";
}

// A parameterised case's name: its index, then its text with letters,
// digits and "_" kept, a blank as "_" and every other byte as "_" and two hex
// digits, cut after 40 characters. The same in every build (no addresses),
// and unique through the index.
inline std::string CaseName(std::size_t index, std::string_view text)
{
    constexpr std::size_t MaxLength = 40;  // keeps CTest's listing one line per test
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02zu", index);
    std::string out = buf;
    if (!text.empty()) out += '_';
    for (unsigned char c : text) {
        if (out.size() >= MaxLength) break;
        if ((std::isalnum(c) != 0 && c < 0x80) || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '_';
        } else {
            std::snprintf(buf, sizeof buf, "_%02X", c);
            out += buf;
        }
    }
    return out;
}
