// The engine's built-in fuzzy-character dictionary.
//
// Takes:    FuzzyCharDicData, 145 rows in comma-text form, written in UTF-8.
// Hands on: FuzzyCharDic(), the same rows split by the platform's comma-text
//           rules and converted to CP932, frozen with their index.
//           Components append it to their preprocessor's fuzzy-character list.
// Owns:     the engine owns the dictionary from its first use to program
//           end; it is built once, on that first use (the one start-up path:
//           also a component made during another object's static start-up
//           gets it whole), and everyone else holds a reference and only
//           reads it.
// Order:    the rows' order decides every overlap (voiced rows before plain
//           kana, the ヴ rows before う, row 49 before row 50, the lone
//           voicing marks last): do not sort or merge them.
// Tests:    tests/regexp/test_preprocessor.cpp.
#pragma once

#include <array>

#include "regexp/dictionary.h"

inline constexpr std::size_t FuzzyCharDicRowCount = 145;

// The table, row for row, in UTF-8 (the source's encoding).
extern const std::array<const char*, FuzzyCharDicRowCount> FuzzyCharDicData;

// The dictionary, built from the table on the first call (at most once, also
// when several threads call at once) and freed at program end.
const TREFrozenDic& FuzzyCharDic();
