#include "search/search.h"

#include <cassert>

#include "regexp/awk_str.h"
#include "romaji/romaji_expander.h"

// The list keeps the bytes after each entry that MatchEntry reads.
static_assert(TLightStrings::ReadPadding >= TAWKStr::EntryPadding);

std::string SearchPattern(const std::string& Text, TSearchKind Kind, TRomajiExpander* Romaji)
{
    if (Kind.Mode != TSearchMode::Romaji) return Text;
    assert(Romaji != nullptr);
    return Romaji->Expand(Text);
}

void TSearch::Assign(const std::string& Text, TSearchKind Kind, TRomajiExpander* Romaji)
{
    AssignPattern(Text, SearchPattern(Text, Kind, Romaji), Kind);
}

// The dictionary flag is written before the assignment, so that a pattern
// that the engine refuses raises with its position in the widened text.
void TSearch::AssignPattern(const std::string& Text, const std::string& Pattern, TSearchKind Kind)
{
    if (Kind.Compiled()) {
        FEngine.SetUseFuzzyCharDic(Kind.Widened);
        FEngine.SetRegExp(Pattern);
    }
    FKind = Kind;
    FText = Text;
}

std::string TSearch::ProcessedPattern() const
{
    return FKind.Compiled() ? FEngine.ProcessedRegExp() : FText;
}

std::optional<TEntryHit> TSearch::Find(const TLightStrings& List, std::int32_t StartIndex) const
{
    return Find(List, StartIndex, List.Count());
}

std::optional<TEntryHit> TSearch::Find(const TLightStrings& List, std::int32_t StartIndex,
                                       std::int32_t EndIndex) const
{
    if (!FKind.Compiled()) return FindEntry(List, FText, StartIndex, EndIndex);
    const TAWKStr& engine = FEngine;
    return FindEntry(
        List,
        [&engine](std::string_view Entry, std::int32_t& MatchPos, std::int32_t& MatchLen) {
            return engine.MatchEntry(Entry, MatchPos, MatchLen) != 0;
        },
        StartIndex, EndIndex);
}
