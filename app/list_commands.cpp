/*
 * Finds, adds and removes entries at the top of the list and keeps the caption in step; Enter and
 * Choose share the search index and end in TakeFound.
 */
#include "app/list_commands.h"

#include <limits>
#include <vector>

#include "platform/comma_text.h"

std::optional<std::string> TListCommands::Enter(bool NewSearch, const TFind& Find)
{
    if (!FEntries) return std::nullopt;
    // Counts repeats, not hit positions: a hit at 3 from start 0 moves to 0, so the repeat starts
    // at 1, just past it.
    if (NewSearch)
        FSearchIndex = 0;
    else if (FSearchIndex < std::numeric_limits<std::int32_t>::max())
        ++FSearchIndex;
    const std::optional<TEntryHit> hit = Find(*FEntries, FSearchIndex);
    if (!hit) return std::nullopt;
    return TakeFound(hit->Index);
}

std::optional<std::string> TListCommands::Choose(std::int32_t Index)
{
    if (!FEntries || Index < 0 || Index >= FEntries->Count()) return std::nullopt;
    FSearchIndex = Index;
    return TakeFound(Index);
}

std::string TListCommands::TakeFound(std::int32_t Index)
{
    // Copied before the move, after which Index may name another entry.
    std::string found = FEntries->Get(Index);
    FEntries->Move(Index, 0);  // the others keep their order
    FChanged = "1";
    FCaption = found;
    return found;
}

bool TListCommands::Register(const std::string& Text)
{
    if (!FEntries) return false;
    FEntries->Insert(0, Text);
    FChanged = "1";
    FCaption = Text;
    return true;
}

// The view owns no text, so use it before TakeTop deletes the entry.
std::optional<std::string_view> TListCommands::Top() const
{
    if (!FEntries || FCaption.empty()) return std::nullopt;
    return FEntries->View(0);
}

void TListCommands::TakeTop()
{
    if (!FEntries || FEntries->Count() == 0) return;
    FCaption.clear();
    FEntries->Delete(0);
    FChanged = "1";
}

std::optional<std::string> TListCommands::NextField()
{
    if (FCaption.empty()) return std::nullopt;
    const std::vector<std::string> fields = SplitCommaText(FCaption);
    if (FCaption != FFieldSource) {
        FFieldIndex = 0;
        FFieldSource = FCaption;
    } else if (++FFieldIndex > static_cast<std::int32_t>(fields.size()) - 1) {
        // Three fields give 0, 1, 2, then 0 again; the signed cast keeps the limit at -1 when
        // there are none.
        FFieldIndex = 0;
    }
    if (fields.empty()) return std::nullopt;  // a caption of blanks only has no field
    return fields[static_cast<std::size_t>(FFieldIndex)];
}
