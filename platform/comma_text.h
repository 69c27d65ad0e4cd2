// Splitting a comma text into items, byte-wise.
//
// Used for the fields of a shown entry and for the rows of the engine's
// fuzzy-character dictionary; both rely on exactly these rules:
//  1. At most the first 4095 bytes of the text are split, and never part of
//     a double-byte character: one that the limit would cut in two is left
//     out whole.
//  2. Blanks are the bytes 0x01-0x20. Leading blanks are skipped; a text
//     that is then empty gives no items.
//  3. An item that begins with a quotation mark runs to the next quotation
//     mark that is not doubled; a doubled mark inside stands for one and the
//     enclosing marks are removed. Any other item runs up to the first blank
//     or comma.
//  4. After an item blanks are skipped. At the end the split is complete. A
//     comma is consumed, the blanks after it are skipped, and an item always
//     follows, so a trailing comma gives a final empty item. Any other byte
//     begins the next item directly: blanks separate items like commas.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> SplitCommaText(std::string_view text);
