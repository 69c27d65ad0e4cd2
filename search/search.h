// The search that Enter runs, for every front: the window, re_match and the
// benchmarks.
//
// Takes: a text in CP932 bytes and how it is meant (`TSearchKind`): the
// plain search (bytes, ASCII letters in either case), a pattern of the
// engine, or a romaji query (libmigemo's expression for it, compiled as a
// pattern); a pattern or a romaji query may be widened to the equivalent
// Japanese spellings of its characters.
// Hands on: the lookup of a list from a start index (entries/lookup.h), and
// the expression that a pattern or romaji search compiled.
// Owns: nothing but the text, its kind and the expression: the engine
// component that compiles the pattern is the front's (the window's AWKStr1,
// with the front's line separator), and so is the romaji expander.
// Invariants: after `Assign` returns, `Find` runs exactly what was assigned;
// a text that cannot be searched raises in `Assign`, before any entry is
// examined (the engine's ERegExpParser with its position in the widened
// text, ERomajiUnavailable). The romaji expansion, the one slow step (libmigemo), is
// `SearchPattern` alone, so that a front may run it off its own thread and `Assign` the result.
// Adding a mode touches this unit and the front's menu or option only.
// Tests: tests/search/test_search.cpp; through the fronts,
// tests/app/test_form_*.cpp and tests/tools/test_re_match.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "entries/light_strings.h"
#include "entries/lookup.h"

class TAWKStr;
class TRomajiExpander;

enum class TSearchMode { Plain, Pattern, Romaji };

struct TSearchKind {
    TSearchMode Mode = TSearchMode::Plain;
    bool Widened = false;  // a pattern or romaji search: equivalent spellings too

    bool Compiled() const noexcept { return Mode != TSearchMode::Plain; }
    friend bool operator==(const TSearchKind&, const TSearchKind&) = default;
};

// The expression that `Text` compiles to: the text itself for a pattern,
// libmigemo's expression for a romaji query (raises ERomajiUnavailable, and
// the engine's fault for a query that is not CP932 text), the text for the
// plain search. `Romaji` may be null for the other kinds. May run on any
// thread: the expander serialises its queries.
std::string SearchPattern(const std::string& Text, TSearchKind Kind, TRomajiExpander* Romaji);

class TSearch {
public:
    // `Engine` compiles the patterns; it must outlive this search.
    explicit TSearch(TAWKStr& Engine) : FEngine(Engine) {}

    // Makes `Text` the search: expands and compiles it as `Kind` says.
    void Assign(const std::string& Text, TSearchKind Kind, TRomajiExpander* Romaji);
    // The same with the expression already made by `SearchPattern`.
    void AssignPattern(const std::string& Text, const std::string& Pattern, TSearchKind Kind);

    TSearchKind Kind() const noexcept { return FKind; }
    const std::string& Text() const noexcept { return FText; }
    // What the engine compiled (widened): for re_match --show-pattern.
    std::string ProcessedPattern() const;

    // The first entry at or after `StartIndex` that the search finds; an
    // empty plain text finds nothing.
    std::optional<TEntryHit> Find(const TLightStrings& List, std::int32_t StartIndex) const;
    // The same among the entries before `EndIndex` (at most Count()).
    std::optional<TEntryHit> Find(const TLightStrings& List, std::int32_t StartIndex,
                                  std::int32_t EndIndex) const;

private:
    TAWKStr& FEngine;
    TSearchKind FKind;
    std::string FText;
};
