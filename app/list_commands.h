// TListCommands: what the window's keys do to the list, without the window.
//
// Takes: the list as loaded (absent when it could not be read whole), and
// from the window each command's text (CP932 bytes, as the edit box will
// hold them) and whether the text changed since the last Enter; for Enter,
// how an entry is found from a start index (the window's lookup).
// Hands on: what each command gives the widgets: the entry found or
// registered, the field to show, the entry taken back; the result panel's
// text (`Caption`); whether the list is to be saved (`FChanged`).
// Invariants:
//  - The caption, when not empty, is entry 0 of the list.
//  - Without a list no command changes anything.
//  - Enter starts at index 0 for a new text and at the next index for a
//    repeat (never past the largest index); the entry found moves to the
//    top, the others keeping their order.
//  - `FChanged` is "1" once a command changed the list (Enter on a found
//    entry included), and stays so until the window saves.
//  - Stepping through the fields restarts at the first whenever the
//    caption is another text than the one last stepped through.
// Tests: tests/app/test_list_commands.cpp (the commands, as a table), and
// through the window tests/app/test_form_commands.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "entries/light_strings.h"
#include "entries/lookup.h"

class TListCommands {
public:
    // The entry of `List` at or after `StartIndex` that the search finds.
    using TFind =
        std::function<std::optional<TEntryHit>(const TLightStrings& List, std::int32_t StartIndex)>;

    void SetEntries(std::unique_ptr<TLightStrings> Entries) { FEntries = std::move(Entries); }
    TLightStrings* Entries() const noexcept { return FEntries.get(); }
    void ReleaseEntries() noexcept { FEntries.reset(); }

    const std::string& Caption() const noexcept { return FCaption; }
    bool Changed() const noexcept { return !FChanged.empty(); }
    const std::string& ChangedFlag() const noexcept { return FChanged; }
    void ResetChanged() noexcept { FChanged.clear(); }
    std::int32_t SearchIndex() const noexcept { return FSearchIndex; }

    // Enter: the entry found, now at the top and the caption; none when no
    // entry from the start index on is found (the caption stays).
    std::optional<std::string> Enter(bool NewSearch, const TFind& Find);
    // A candidate chosen from the list shown while typing: what Enter does
    // with an entry it found at `Index`, as if Enter had stepped there (the
    // next Enter on the same text steps on from it).
    std::optional<std::string> Choose(std::int32_t Index);
    // PageUp: `Text` becomes the top entry and the caption; a text already
    // in the list is registered again. False when there is no list.
    bool Register(const std::string& Text);
    // PageDown: the entry to take back (the caption's), if any; `TakeTop`
    // removes it, also after the caption was cleared. The window converts
    // it before, so that an entry it cannot show stays.
    std::optional<std::string_view> Top() const;
    void TakeTop();
    // Ctrl: the next field of the caption, if the caption has one.
    std::optional<std::string> NextField();
    // The edit box was emptied: the panel shows nothing.
    void TextCleared() noexcept { FCaption.clear(); }

private:
    std::string TakeFound(std::int32_t Index);

    std::unique_ptr<TLightStrings> FEntries;
    std::string FChanged;
    std::int32_t FSearchIndex = 0;
    std::string FFieldSource;
    std::int32_t FFieldIndex = 0;
    std::string FCaption;
};
