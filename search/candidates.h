// The candidates of a text as it is typed: the first entries that Enter
// would find from the top of the list, in list order, found a slice at a
// time so that a front can look at its events between two slices.
//
// Takes: the text, the expression it compiles to (`SearchPattern`) and its
// kind, as Enter's search takes them; the list, at each slice.
// Hands on: up to `MaxCandidates` hits (index, match position and length),
// in list order; whether the search has reached the end of the list or the
// last candidate.
// Owns: its own engine component, so that the front's (the one Enter
// compiles into) is never touched by a search that may be dropped halfway.
// Invariants: the hits are exactly the first ones that Enter's lookup would
// step through from index 0 with the same text and kind (Enter, then Enter
// again, and so on), as long as the list does not change between slices; a
// front that changes the list starts again. A slice examines at most the
// number of entries it is given, and a started search costs nothing until
// its next slice.
// Tests: tests/search/test_search.cpp; the front's use,
// tests/app/test_form_candidates.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "entries/light_strings.h"
#include "entries/lookup.h"
#include "search/search.h"

class TAWKStr;

class TCandidateSearch {
public:
    static constexpr std::size_t MaxCandidates = 10;

    TCandidateSearch();
    ~TCandidateSearch();
    TCandidateSearch(const TCandidateSearch&) = delete;
    TCandidateSearch& operator=(const TCandidateSearch&) = delete;

    // A new search; the hits so far go. Raises as `TSearch::AssignPattern`
    // (a pattern the engine refuses), and then leaves no search started.
    void Start(const std::string& Text, const std::string& Pattern, TSearchKind Kind);
    // Drops the search under way, if any: no search is started then.
    void Stop() noexcept { FStarted = false; }
    // Examines up to `Entries` more entries of `List`; true when the search
    // is done (or none is started).
    bool Step(const TLightStrings& List, std::int32_t Entries);

    bool Started() const noexcept { return FStarted; }
    bool Done() const noexcept { return !FStarted || FDone; }
    const std::vector<TEntryHit>& Hits() const noexcept { return FHits; }
    const std::string& Text() const noexcept { return FSearch.Text(); }
    TSearchKind Kind() const noexcept { return FSearch.Kind(); }

private:
    std::unique_ptr<TAWKStr> FEngine;
    TSearch FSearch;
    std::vector<TEntryHit> FHits;
    std::int32_t FNext = 0;  // the first entry not examined yet
    bool FStarted = false;
    bool FDone = false;
};
