// The engine's built-in fuzzy-character dictionary.
//
// Takes:    FuzzyCharDicData, 145 rows in comma-text form, written in UTF-8.
// Hands on: FuzzyCharDic, the same rows split by the platform's comma-text
//           rules and converted to CP932 once, when it is built. Components
//           append it to their preprocessor's fuzzy-character list.
// Owns:     the engine owns FuzzyCharDic from program start to program end;
//           everyone else holds a reference and only reads it.
// Order:    the rows' order decides every overlap (voiced rows before plain
//           kana, the ヴ rows before う, row 49 before row 50, the lone
//           voicing marks last): do not sort or merge them.
// Tests:    tests/regexp/test_preprocessor.cpp.
#pragma once

#include "regexp/preprocessor.h"

#include <array>

inline constexpr std::size_t FuzzyCharDicRowCount = 145;

// The table, row for row, in UTF-8 (the source's encoding).
extern const std::array<const char*, FuzzyCharDicRowCount> FuzzyCharDicData;

// Null until InitFuzzyCharDic has run; built at program start.
extern TREDictionary* FuzzyCharDic;

// Its first-character index, built and freed with it (null while it is).
// The dictionary must therefore never be changed once built.
extern const TREDicIndex* FuzzyCharDicIndex;

// Builds FuzzyCharDic (once: later calls do nothing, so a user that runs
// before the engine's own start-up may call it safely) and registers
// FreeFuzzyCharDic to run at program end.
void InitFuzzyCharDic();
// Frees FuzzyCharDic and sets it to null; does nothing when it is null.
void FreeFuzzyCharDic();
