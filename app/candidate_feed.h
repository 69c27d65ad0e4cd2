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
//    slices of SliceEntries entries between events, and a romaji text not
//    in the expander's memo is expanded by the expander's own worker; a
//    text that a newer one replaced is dropped (an expansion on its way
//    arrives unused), so the popup only ever offers the newest text's
//    candidates.
//  - Lines can be chosen only while they are the newest text's: a new text
//    takes the choice away at once, and until its own lines show, the old
//    ones are only seen (`Settled` is false).
//  - An empty text, no candidate, or `Close` closes the popup and drops any
//    search under way; so does any change of the list (the window closes
//    the feed after each of its commands).
//  - The feed's engine is its own: Enter's component is never touched.
//  - No fault leaves the feed's event handlers: each shows its message in
//    the list's place.
//  - The expander must outlive the feed's last expansion: its owner stops
//    the expander's worker before it deletes the feed.
// Tests: tests/app/test_form_candidates.cpp.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <exception>
#include <functional>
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
    ~TCandidateFeed() override;

    void Request(const std::string& text, TSearchKind kind);
    void Close();

    bool Open() const;
    // A search, or the expansion of the newest text, is under way.
    bool Busy() const;
    // The lines shown are the newest text's: they may be chosen.
    bool Settled() const { return !Busy() && FShownText == FWantedText; }
    TCandidatePopup& Popup() const { return *FPopup; }
    // The entry that line `line` shows, if the lines are settled and the
    // list still holds it there.
    std::optional<std::int32_t> EntryOf(int line) const;

private:
    struct TWanted {
        std::string Text;
        TSearchKind Kind;
        friend bool operator==(const TWanted&, const TWanted&) = default;
    };
    struct TShown {
        std::int32_t Index;
        std::string Entry;
    };
    void Begin(const std::string& text, const std::string& pattern, TSearchKind kind);
    void Expand(const TWanted& wanted);
    void Arrived(const TWanted& done, const std::string& pattern, std::exception_ptr fault);
    void Tick();
    void Show();
    void ShowFault(const QString& message);
    template <class F>
    void Guarded(F&& step);
    void Trace();

    QWidget* FOwner;
    TListSource FList;
    TRomajiExpander* FRomaji;
    TCandidatePopup* FPopup;
    QTimer* FTimer;
    TCandidateSearch FSearch;
    std::vector<TShown> FShown;         // what the lines show, line by line
    std::string FShownText;             // the text whose lines show
    std::string FWantedText;            // the newest text asked for
    std::optional<TWanted> FWanted;     // a romaji text waiting for its expansion
    std::optional<TWanted> FExpanding;  // the expansion on its way, if any
    QElapsedTimer FSince;               // from the newest request, for the trace
    bool FTrace = false;
    bool FTracePending = false;
};
