// Test-only dump and invariant checks of the existence filter
// (regexp/match_filter.h). Never linked into the program.
//
// Notation: the byte classes in class order, each as its byte ranges in hex
// ("00 | 01-60 62-80 | 61 | 81-9f e0-fc"); then each row but the last two,
// "R0 E R0 F R1", giving for each class in order the row the filter goes to:
// "F" the found row, "E" the end row, "R<n>" another; then "skip 61" when
// it skips to a byte, "pairs R0 R1" (the hot rows) when it steps two bytes
// at a time. A pattern without a filter dumps as "none".
// The check returns "" when every invariant holds, else the first one broken.
#pragma once

#include <string>

#include "regexp/match_filter.h"

std::string DumpFilter(const TMatchFilter* Filter);

// Byte 0 has a class of its own and leads every row to the found or the end
// row (the filter never reads past the terminator); every entry names a row;
// the skip byte is the only byte whose character can leave the start row;
// the hot rows are the start row and the rows a lead byte leads to from it,
// and every pair entry equals two single steps.
std::string CheckFilter(const TMatchFilter& Filter);
