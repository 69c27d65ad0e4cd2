// The side files of a data file: lists that a save put beside it because
// another program had changed it (see platform/text_file.h).
//
// Takes: the loaded list and the side files found beside its data file.
// Hands on: the list with every entry of the side files that it did not
// hold yet, at its end in the side files' order (as an import of their
// bytes does: `AppendNewEntries`).
// Invariants: a side file is read whole or not at all: one that cannot be
// read whole leaves the list as it was and raises EInOutError. Nothing here
// removes a file; `RemoveSideFiles` does, once the list that holds their
// entries is saved.
// Tests: tests/entries/test_side_files.cpp, tests/app/test_form_files.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "entries/light_strings.h"

// Appends the new entries of `files` to `list`; returns how many.
std::int32_t BringInSideFiles(TLightStrings& list, const std::vector<std::string>& files);

// Removes `files`; raises EInOutError naming the first that stays.
void RemoveSideFiles(const std::vector<std::string>& files);
