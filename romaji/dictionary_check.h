// The files libmigemo reads, checked before it reads them.
//
// libmigemo's reader trusts its input. Tried on libmigemo1 1.2: a file with
// zero bytes in it (a binary file, /bin/ls) crashes the program; a directory
// keeps it reading and allocating without end; and it merges the words of
// a key one by one against those it already has, so its time grows with the
// square of each key's word count: 100,000 lines of one key (1 MB) take 7 s.
// A crash would lose the unsaved changes of the user's list, and the window
// waits for the dictionary at its next romaji search, so every file
// libmigemo opens (the dictionary and the tables beside it) is checked first.
//
// Takes:    the dictionary's path.
// Hands on: nothing when libmigemo may read the dictionary and the tables
//           of its folder; otherwise the reason for people, naming the file
//           and, where it is one line's fault, the line.
// Accepts:  a regular file of at most MaxMigemoFileBytes, not empty (the
//           dictionary), of code page 932 text with no control bytes but
//           tab, CR and LF, whose keys' word counts squared sum to at most
//           MaxMigemoMergeWork.
// Tests:    tests/romaji/test_romaji.cpp.
#pragma once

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
