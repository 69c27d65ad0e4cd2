// The files libmigemo reads, checked before it reads them.
//
// libmigemo's reader trusts its input. Tried on libmigemo1 1.2: a file with
// zero bytes in it (a binary file, /bin/ls) crashes the program; a directory
// keeps it reading and allocating without end; and it merges the words of
// a key one by one against those it already has, so its time grows with the
// square of each key's word count: 100,000 lines of one key (1 MB) take 7 s.
// Its trie is recursive: a key of 1,000,000 letters ends the stack
// (500,000 do not). And a query reads every word whose key begins as the
// query's kana do: 900,000 keys under «k» (17 MB) took 36 s for «k» and
// gave 6.3 MB of expression. libmigemo runs in a child process of its own
// (migemo_child.h), so nothing of this reaches the window; the checks keep
// libmigemo to what it handles, and quickly, so that romaji search works.
//
// Takes:    the dictionary's path.
// Hands on: nothing when libmigemo may read the dictionary and the tables
//           of its folder; otherwise the reason for people, naming the file
//           and, where it is one line's fault, the line.
// Accepts:  a regular file of at most MaxMigemoFileBytes (a table:
//           MaxMigemoTableBytes), not empty (the dictionary), of code page
//           932 text with no control bytes but tab, CR and LF; in the
//           dictionary, keys of at most MaxMigemoKeyBytes and words of at
//           most MaxMigemoWordBytes, keys' word counts whose squares sum to
//           at most MaxMigemoMergeWork, and at most MaxMigemoWordsPerStart
//           words and MaxMigemoWordBytesPerStart bytes of words under any
//           one first character of the keys and under any romaji letter
//           (the keys that begin with the letter, either case, or with a
//           kana that roma2hira.dat begins with it).
// Tests:    tests/romaji/test_romaji.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Debian's dictionary (built from the large SKK dictionary) has 3.5 MB, and
// libmigemo holds about seven times a dictionary's size in memory; 32 MB
// leave room for a larger word list and keep libmigemo under 250 MB.
inline constexpr std::uint64_t MaxMigemoFileBytes = std::uint64_t{32} << 20;
// The sum over all keys of (words of the key)^2, libmigemo's merge steps:
// Debian's dictionary needs 1.1 million; at some 0.7 ns a step, 300
// million keep a reading under a quarter of a second more.
inline constexpr std::uint64_t MaxMigemoMergeWork = 300'000'000;

// Debian's longest key has 50 bytes and its longest word 64. Keys of four
// times as many stay far from the key that ends libmigemo's stack; a
// word's length adds to every query that reads it (65,536 words of 100
// kanji under «k» took 2 s and gave 13 MB), so words stay at Debian's.
inline constexpr std::size_t MaxMigemoKeyBytes = 200;
inline constexpr std::size_t MaxMigemoWordBytes = 64;
// A one-letter query reads the words of every key its kana begin («k»: か,
// き, く, け, こ and "k"); its time grows with their number and their
// bytes, for words that share no beginning. Debian's dictionary has at
// most 14,763 words (84 KB) under one character («し») and 51,917 words
// (311 KB) under one letter («c»: か, し, く, せ, こ, ち, "c"), expanded
// in 65 ms. At the caps, 65,536 words of 4 random kanji under «k» take
// 0.46 s for «k» and 0.03 s for «ka»; the byte cap keeps words of 32
// kanji (the longest) to 8,192, 0.06 s, where 65,536 of them took 1.2 s
// (bench_romaji's AtCaps, bench/README.md).
inline constexpr std::uint64_t MaxMigemoWordsPerStart = 65'536;
inline constexpr std::uint64_t MaxMigemoWordBytesPerStart = 512 << 10;
// Debian's tables have at most 2.7 KB (roma2hira.dat).
inline constexpr std::uint64_t MaxMigemoTableBytes = 64 << 10;

// The tables libmigemo reads from the dictionary's folder when they are
// there (it does without those that are not).
inline constexpr const char* MigemoTableFiles[] = {"roma2hira.dat", "hira2kata.dat", "han2zen.dat",
                                                   "zen2han.dat"};

// Where Debian's cmigemo-common puts its code page 932 dictionary; a
// missing file there is met with the names of the packages to install, an
// empty one (cmigemo-common installed without skkdic) with how to build it.
inline constexpr const char* DebianMigemoDictionary = "/usr/share/cmigemo/cp932/migemo-dict";

// What the file system tells of the dictionary without reading it: there,
// a regular file, neither empty nor too large.
std::optional<std::string> CheckMigemoDictionaryPlace(const std::string& DictionaryPath);
// The dictionary and the tables beside it, read and checked whole: the
// first fault found.
std::optional<std::string> CheckMigemoFiles(const std::string& DictionaryPath);
