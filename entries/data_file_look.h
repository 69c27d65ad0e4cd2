// What a loaded data file looks like when it was not written as q_card
// writes it: a text in UTF-8, or one whose lines end with LF alone.
//
// Takes: the list as loaded from the data file (entries split at CR, an LF
// right after a CR belonging to the break) and the file's size.
// Hands on: the signs found; nothing in the list changes.
// Invariants: `Utf8` only when every entry is well-formed UTF-8, some entry
// holds a character beyond ASCII and some entry is not CP932 text (a list in
// CP932 is almost never UTF-8 as well). `LfOnly` only when the list is one
// entry that holds an LF: a file with no CR but LF line ends.
// `Cp932`, for a list of one entry, when it holds characters beyond ASCII
// and is CP932 text, so that an import of the file needs --cp932.
// Tests: tests/app/test_form_files.cpp (dataFileHints: each look through
// the window's start).
#pragma once

#include <cstdint>

#include "entries/light_strings.h"

struct TDataFileLook {
    bool Utf8 = false;
    bool LfOnly = false;
    bool Cp932 = false;
};

TDataFileLook LookAtDataFile(const TLightStrings& list, std::uint64_t fileSize);
