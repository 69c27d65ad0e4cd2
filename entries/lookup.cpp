/*
 * Runs the list's own text search from a start index and packs its result.
 */
#include "entries/lookup.h"

std::optional<TEntryHit> FindEntry(const TLightStrings& List, std::string_view Text,
                                   std::int32_t StartIndex)
{
    return FindEntry(List, Text, StartIndex, List.Count());
}

std::optional<TEntryHit> FindEntry(const TLightStrings& List, std::string_view Text,
                                   std::int32_t StartIndex, std::int32_t EndIndex)
{
    std::int32_t Index = StartIndex, Pos = 1;
    if (!List.FindText(Text, Index, Pos, EndIndex)) return std::nullopt;
    // A match is as long as Text, since folding ASCII case keeps byte counts.
    return TEntryHit{Index, Pos, static_cast<std::int32_t>(Text.size())};
}
