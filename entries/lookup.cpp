#include "entries/lookup.h"

#include "entries/folded_search.h"

std::optional<TEntryHit> FindEntry(const TLightStrings& List, std::string_view Text,
                                   std::int32_t StartIndex)
{
    std::int32_t Index = StartIndex, Pos = 1;
    if (!List.FindText(Text, Index, Pos)) return std::nullopt;
    return TEntryHit{Index, Pos, static_cast<std::int32_t>(Text.size())};
}

std::optional<TEntryHit> FindEntry(const TLightStrings& List, std::string_view Text,
                                   std::int32_t StartIndex, std::int32_t EndIndex)
{
    if (Text.empty()) return std::nullopt;
    const TFoldedSearch search(Text);
    const auto n = static_cast<std::int32_t>(Text.size());
    return FindEntry(
        List,
        [&search, n](std::string_view Entry, std::int32_t& Pos, std::int32_t& Len) {
            const auto* base = reinterpret_cast<const unsigned char*>(Entry.data());
            const unsigned char* p = search.Find(base, base + Entry.size());
            if (p == nullptr) return false;
            Pos = static_cast<std::int32_t>(p - base) + 1;
            Len = n;
            return true;
        },
        StartIndex, EndIndex);
}
