// A deliberately simple leftmost-longest matcher, for tests only.
//
// It is never linked into the program: the differential tests compare the
// engine's DFA matcher against it. It reads the pattern's meaning directly
// (no automaton): each sub-pattern maps a set of character positions to the
// set of positions where it can end, by brute force over the text.
//
// Supported: literal characters (single- and double-byte CP932), escapes
// "\c" (the character itself; no \x, \n ...), ".", bracket classes with
// members and ranges, negated classes, groups, "|", and one postfix "*",
// "+" or "?" per factor. No anchors: "^" and "$" are rejected, since the
// engine gives them meanings of their own. Bad patterns throw
// std::invalid_argument.
//
// Text: the characters of CP932 bytes (a lead byte with the following byte;
// a lead byte at the very end alone); "." and negated classes exclude the
// codes 0, 10, 13 and everything above 0xFCFC, as the engine's do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The 1-based byte position and the byte length of the leftmost-longest
// match of `pattern` in `text`, or nullopt when there is none. Start
// positions are the character boundaries before the end; an empty text
// offers position 1 alone.
std::optional<std::pair<int, int>> ReferenceMatch(std::string_view pattern, std::string_view text);
