// The list as an ordinary text file: reading a file to import, writing the
// list out.
//
// Takes: the bytes of a text file in UTF-8 (a BOM allowed) or in CP932, with
// LF, CR LF or CR line ends; for an export, the entries of a list.
// Hands on: the file's lines as entries (CP932 bytes), or the list as text
// in UTF-8 or CP932 with LF or CR LF after every line; and the lines that
// cannot be carried across, by number and reason.
// Invariants: a transfer is whole or nothing, unless an import is told to
// skip what it cannot take. A line or entry that cannot be carried across
// exactly refuses the transfer: a character that CP932 cannot hold, a
// character that CP932 stores as another (〜 comes back as ～,
// platform/encoding.h; an import told to convert takes it as stored),
// bytes that are not characters of their encoding (not checked for an
// export that keeps the bytes as they are), a NUL (a sign of a binary or
// UTF-16 file) or a Ctrl+Z (which would end the data file), a line break
// inside an entry to export (it would come back as two entries). Nothing
// is ever replaced or dropped unasked, and a refused transfer hands on no
// entries and no text. An import that skips hands on every other line, and
// the refused ones as they were in the text, so that none is lost.
// Lines are split as the data file's text is (CR, LF and CR LF each end a
// line; a last line break adds no empty line), and an empty line is an
// empty entry, so an export read back whole gives the list back: the same
// bytes in CP932, the same characters in UTF-8 (the few characters that
// CP932 has two codes for, in its NEC and IBM rows, come back under the
// code that the conversion prefers).
// Tests: tests/app/test_list_command.cpp (the commands, through their
// process), tests/fuzz/fuzz_transfer.cpp (the round trip).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entries/light_strings.h"

enum class TTextEncoding { Utf8, Cp932 };
enum class TLineEnd { LF, CRLF };

// A line that cannot be carried across: its 1-based number (the entry's
// line in the data file, for an export) and why, in words for people
// (UTF-8; the offending character shown only where a terminal prints it
// safely, always with its code).
struct TRefusedLine {
    std::int64_t Line = 0;
    std::string Reason;
};

struct TRefusals {
    // The first lines refused, in order: enough to see what is wrong, short
    // enough to read in a terminal.
    static constexpr std::size_t MaxListed = 10;
    std::vector<TRefusedLine> Listed;
    std::int64_t Count = 0;      // every line refused
    bool NotCharacters = false;  // some line holds bytes that are no characters of its encoding
    bool Changed = false;        // some line was refused only for characters stored as others
    // With TImportRules::SkipBad: every refused line, its bytes as they
    // were in the text, each followed by LF.
    std::string Rejected;

    bool Empty() const noexcept { return Count == 0; }
    void Add(std::int64_t line, std::string reason);
};

// What an import does with the lines it cannot take exactly.
struct TImportRules {
    bool Convert = false;  // takes a character that CP932 stores as another, as stored
    bool SkipBad = false;  // takes every other line; the refused ones go to Rejected
};

// Reads the lines of `text` into `lines` (cleared first) as entries. On
// refusal `lines` is left empty, unless `rules` skip the lines refused.
TRefusals ReadImportText(std::string_view text, TTextEncoding encoding, TLightStrings& lines,
                         TImportRules rules = {});

// Appends to `list` every entry of `lines` that `list` does not hold yet, in
// order (a line that repeats an earlier line of `lines` is not appended
// twice); the entries already in `list`, their duplicates included, stay as
// they are. Returns the number appended.
std::int32_t AppendNewEntries(TLightStrings& list, const TLightStrings& lines);

// Writes every entry of `list` followed by the line end into `text`
// (cleared first): converted to UTF-8, or with `Cp932` the bytes as they
// are. On refusal `text` is left empty.
TRefusals WriteExportText(const TLightStrings& list, TTextEncoding encoding, TLineEnd lineEnd,
                          std::string& text);
