// TCandidateFeed: the candidates of the edit box's text, found while the
// user types and shown in the popup under the window.
//
// Takes: each new text (CP932) with the search kind of the menu's marks,
// the list as the window holds it (asked for at every slice), the romaji
// expander.
// Hands on: the popup's lines (the first TCandidateSearch::MaxCandidates
// entries that Enter would find from the top, the matched part marked), a
// refused pattern's message in the list's place, and the entry a chosen
// line stands for.
// Invariants:
//  - The window's thread never waits for a search: the list is searched in
//    slices of SliceEntries entries between events, and a romaji text is
//    expanded on a thread of its own; a text that a newer one replaced is
//    dropped (a running expansion finishes, its result unused), so the
//    popup only ever shows the newest text's candidates.
//  - An empty text, no candidate, or `Close` closes the popup and drops any
//    search under way; so does any change of the list (the window closes
//    the feed after each of its commands).
//  - The feed's engine is its own: Enter's component is never touched.
// Tests: tests/app/test_form_candidates.cpp.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "entries/light_strings.h"
#include "search/candidates.h"
#include "search/search.h"

class QTimer;
class QWidget;
class TCandidatePopup;
class TRomajiExpander;

class TCandidateFeed : public QObject {
public:
    // Entries a slice examines: about a millisecond of a fuzzy search.
    static constexpr std::int32_t SliceEntries = 20000;

    using TListSource = std::function<const TLightStrings*()>;

    TCandidateFeed(QWidget* owner, TListSource list, TRomajiExpander* romaji);
    ~TCandidateFeed() override;  // waits for an expansion under way

    void Request(const std::string& text, TSearchKind kind);
    void Close();

    bool Open() const;
    // A search, or the expansion of the newest text, is under way.
    bool Busy() const;
    TCandidatePopup& Popup() const { return *FPopup; }
    // The entry that line `line` shows, if the list still holds it there.
    std::optional<std::int32_t> EntryOf(int line) const;

private:
    struct TWanted {
        std::string Text;
        TSearchKind Kind;
    };
    void Begin(const std::string& text, const std::string& pattern, TSearchKind kind);
    void Expand(const TWanted& wanted);
    void Tick();
    void Arrived();
    void Show();
    void Trace();

    QWidget* FOwner;
    TListSource FList;
    TRomajiExpander* FRomaji;
    TCandidatePopup* FPopup;
    QTimer* FTimer;
    TCandidateSearch FSearch;
    std::vector<std::string> FShown;  // the entries the lines show
    std::optional<TWanted> FWanted;   // a romaji text waiting for its expansion
    std::optional<TWanted> FExpanding;
    std::future<std::string> FExpansion;
    QElapsedTimer FSince;  // from the newest request, for the trace
    bool FTrace = false;
    bool FTracePending = false;
};
