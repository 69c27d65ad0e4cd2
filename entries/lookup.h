// The lookup: the first entry of the list, at or after a start index, that
// a search finds. Enter in the window and re_match --list both run it, so
// that the shell shows what the window finds.
//
// Takes: the list, the start index and how an entry is tested: the plain
// search for a text (`TLightStrings::FindText`: bytes, ASCII letters in
// either case), or a predicate (a pattern of the engine, which this layer
// cannot see, comes in that way).
// Hands on: the index of the entry found, with the match's 1-based byte
// position and byte length; none when no entry from the start index on
// matches.
// Invariants: the entries are tested in list order from the start index,
// each once, and the first one accepted is the hit; the list is never
// changed here (the window's list commands move the hit to the top). A
// start index at or past the end finds nothing; a negative one raises the
// list's index fault.
// Tests: tests/entries/test_lookup.cpp.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>

#include "entries/light_strings.h"

struct TEntryHit {
    std::int32_t Index = 0;
    std::int32_t Pos = 0;  // 1-based byte position of the match in the entry
    std::int32_t Len = 0;  // its byte length
};

// A predicate over one entry: whether `Entry` matches, setting `Pos` and
// `Len` when it does. The entry's bytes are followed by a NUL, so
// `Entry.data()` may be read as a zero-terminated text.
template <class F>
concept EntryMatch = std::predicate<const F&, std::string_view, std::int32_t&, std::int32_t&>;

// The plain search for `Text` (an empty text is found nowhere).
std::optional<TEntryHit> FindEntry(const TLightStrings& List, std::string_view Text,
                                   std::int32_t StartIndex);
// The same among the entries before `EndIndex` (at most Count()).
std::optional<TEntryHit> FindEntry(const TLightStrings& List, std::string_view Text,
                                   std::int32_t StartIndex, std::int32_t EndIndex);

// The entries that `Match` accepts, before `EndIndex` (at most Count())
// when it is given. Inline, so that the predicate's call
// costs no more than a direct call: a lookup makes one per entry, a hundred
// thousand in a large list.
template <EntryMatch F>
std::optional<TEntryHit> FindEntry(const TLightStrings& List, const F& Match,
                                   std::int32_t StartIndex, std::int32_t EndIndex)
{
    if (StartIndex < 0) List.View(StartIndex);  // raises the list's index fault
    std::int32_t Pos = 0, Len = 0;
    for (std::int32_t Index = StartIndex; Index < EndIndex; ++Index)
        if (Match(List.ViewAt(Index), Pos, Len)) return TEntryHit{Index, Pos, Len};
    return std::nullopt;
}

template <EntryMatch F>
std::optional<TEntryHit> FindEntry(const TLightStrings& List, const F& Match,
                                   std::int32_t StartIndex)
{
    return FindEntry(List, Match, StartIndex, List.Count());
}
