// The plain search: the entries from Index on, each searched from Pos (the
// first) or its start with the search inside one text (folded_search.h),
// whose results are exactly those of the step-by-step scan.
#include <algorithm>

#include "entries/folded_search.h"
#include "entries/light_strings.h"

bool TLightStrings::FindText(std::string_view Text, std::int32_t& Index, std::int32_t& Pos) const
{
    return FindText(Text, Index, Pos, FCount);
}

bool TLightStrings::FindText(std::string_view Text, std::int32_t& Index, std::int32_t& Pos,
                             std::int32_t EndIndex) const
{
    if (Text.empty()) return false;  // outside the contract; found nowhere
    const TFoldedSearch search(Text);
    const std::size_t n = Text.size();
    if (Index < 0) Error();  // the entry at Index is read first
    // Copies, written back at the end, so that the loop keeps the search's
    // filter in registers rather than reading it again after each store.
    const std::int32_t end = std::min(EndIndex, FCount);
    std::int32_t index = Index, pos = Index < FCount && Pos < 1 ? 1 : Pos;
    bool found = false;
    for (; index < end; ++index, pos = 1) {
        std::string_view e = ViewOf(FList[index]);
        if (e.size() >= n && static_cast<std::size_t>(pos) <= e.size() - n + 1) {
            const auto* base = reinterpret_cast<const unsigned char*>(e.data());
            if (const unsigned char* p = search.Find(base + (pos - 1), base + e.size())) {
                pos = static_cast<std::int32_t>(p - base) + 1;
                found = true;
                break;
            }
        }
    }
    Index = index;
    Pos = pos;
    return found;
}
