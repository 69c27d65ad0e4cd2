// TRegularExpression: the front of the engine, the compile pipeline and the
// cache of compiled automata.
//
// Takes:    a pattern (CP932 bytes) through WriteRegExp.
// Hands on: the current entry's DFA (`CurrentDFA`, its anchor flags), its
//           flat matching tables (`CurrentTables`), its existence filter
//           (`CurrentFilter`, null where none is built, and where the
//           search ChooseSearch picks starts with the required factor), its reverse automaton
//           (`CurrentReverse`, null for tables in list mode; its states are made only once a search
//           needs them) and its required factor (`CurrentFactor`, null where it has none) for
//           TMatchCORE.
// Owns:     the preprocessor and every cached DFA with its tables, filter,
//           reverse automaton and factor; parser and NFA live only inside
//           one `Compile`.
// Invariants: entry 0 is the empty pattern and is never removed; no key text
//           occurs twice; at most DFACacheMax entries; after every operation,
//           successful or not, FCurrentIndex names an entry whose DFA,
//           tables, filter and reverse automaton are finished (checked by
//           `CheckInvariants`).
// Speed:    a text assigned again under the same flags, while only frozen
//           dictionaries (the built-in one) are in force, reuses its
//           remembered key instead of preprocessing again (see KeyMemo).
// Tests:    tests/regexp/test_component.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "regexp/dfa.h"
#include "regexp/match_factor.h"
#include "regexp/match_filter.h"
#include "regexp/match_reverse.h"
#include "regexp/match_tables.h"
#include "regexp/preprocessor.h"
#include "regexp/scanner.h"

class TRegularExpression {
public:
    // Thirty entries: the empty pattern plus the last 29 compiled patterns.
    // The window assigns its pattern anew for every search and once more when
    // the fuzzy flag is written, so the few texts a user alternates between
    // stay compiled; a hit costs a linear walk over at most 30 short texts.
    static constexpr std::int32_t DefaultDFACacheMax = 30;

    // Leaves the empty pattern current, already compiled.
    TRegularExpression();
    virtual ~TRegularExpression();
    TRegularExpression(const TRegularExpression&) = delete;
    TRegularExpression& operator=(const TRegularExpression&) = delete;

    // The pattern as last assigned, before preprocessing.
    const std::string& RegExp() const noexcept { return FSourceRegExp; }
    // The current entry's key: the preprocessed pattern that was compiled and
    // is matched (the widened one with a dictionary flag on; empty after a
    // failed compile).
    const std::string& ProcessedRegExp() const { return FDFACache[FCurrentIndex].Text; }
    void SetRegExp(const std::string& Value) { WriteRegExp(Value); }

    // Preprocesses Value, makes its cache entry current (compiling it when
    // new) and stores Value as the source text. Raises ERegExpParser:
    //  - from the preprocessor: nothing changes;
    //  - while compiling: the new entry is gone (an entry evicted for it stays
    //    evicted), entry 0 is current and RegExp() is empty.
    virtual void WriteRegExp(const std::string& Value);

    // The reserved labels of the line anchors. Both lie above every code a
    // text can hold and below the empty NFA label.
    virtual REChar LineHeadCode() const { return RE_LineHeadCode; }
    virtual REChar LineTailCode() const { return RE_LineTailCode; }

    const TRE_DFA& CurrentDFA() const { return *FDFACache[FCurrentIndex].DFA; }
    const TMatchTables& CurrentTables() const { return *FDFACache[FCurrentIndex].Tables; }
    const TMatchFilter* CurrentFilter() const { return FDFACache[FCurrentIndex].Filter.get(); }
    const TMatchReverse* CurrentReverse() const { return FDFACache[FCurrentIndex].Reverse.get(); }
    const TMatchFactor* CurrentFactor() const { return FDFACache[FCurrentIndex].Factor.get(); }
    bool HasLHead() const { return CurrentDFA().HasLHead(); }
    bool HasLTail() const { return CurrentDFA().HasLTail(); }

    // The preprocessor's fuzzy-character dictionaries (not owned by it).
    TREDicList& FuzzyCharDicList() { return FPreProcessor->FuzzyCharDicList(); }
    TREDicList& SynonymDicList() { return FPreProcessor->SynonymDicList(); }

    // The index of the entry whose key equals Pattern byte for byte, or -1.
    std::int32_t FindInCache(const std::string& Pattern) const;

    // Read access for tests and tools.
    std::int32_t DFACacheMax() const noexcept { return FDFACacheMax; }
    std::int32_t CacheCount() const noexcept { return static_cast<std::int32_t>(FDFACache.size()); }
    const std::string& CacheText(std::int32_t Index) const { return FDFACache.at(Index).Text; }
    const TRE_DFA* CacheDFA(std::int32_t Index) const { return FDFACache.at(Index).DFA.get(); }
    std::int32_t CurrentIndex() const noexcept { return FCurrentIndex; }
    REChar LHeadCode() const noexcept { return FLHeadCode; }
    REChar LTailCode() const noexcept { return FLTailCode; }
    // Raises Exception naming the broken invariant; tests call it after
    // every operation.
    void CheckInvariants() const;

protected:
    // Builds the DFA of Pattern, which is already the key of entry
    // FCurrentIndex, and stores it there. On any fault the entry is deleted,
    // entry 0 becomes current and the exception passes on.
    virtual void Compile(const std::string& Pattern);
    void DestroyDFACache() noexcept;
    TREPreProcessor& PreProcessor() { return *FPreProcessor; }
    const TREPreProcessor& PreProcessor() const { return *FPreProcessor; }

private:
    struct CacheEntry {
        std::string Text;  // the preprocessed pattern: the key
        std::unique_ptr<TRE_DFA> DFA;
        std::unique_ptr<TMatchTables> Tables;
        std::unique_ptr<TMatchFilter> Filter;    // null where none is built
        std::unique_ptr<TMatchReverse> Reverse;  // null in list mode
        std::unique_ptr<TMatchFactor> Factor;    // null where the pattern has none
    };
    void MakeCurrent(const std::string& Key);
    const std::string* RememberedKey(const std::string& Value) const;
    void RememberKey(const std::string& Value, const std::string& Key);

    // The keys of the last few assigned texts. The preprocessor's result
    // depends only on the text, the two flags and the contents of the
    // dictionaries in force; it is remembered only while every dictionary in
    // force is frozen (the built-in one is), so that none can change, and
    // each memory holds the flags and dictionary lists it was made under. So
    // a text assigned again (the window's flag write assigns the previous
    // text once more before every search) gets the very key a new
    // preprocessing would make.
    struct KeyMemo {
        std::string Source, Key;
        bool Fuzzy, Synonym;
        TREDicList FuzzyList, SynonymList;
    };
    bool KeyMemoUsable() const;
    std::vector<KeyMemo> FKeyMemo;  // newest last, at most DFACacheMax

    REChar FLHeadCode = RE_LineHeadCode;
    REChar FLTailCode = RE_LineTailCode;
    std::string FSourceRegExp;
    std::vector<CacheEntry> FDFACache;
    std::int32_t FDFACacheMax = DefaultDFACacheMax;
    std::int32_t FCurrentIndex = 0;
    std::unique_ptr<TREPreProcessor> FPreProcessor;
};
