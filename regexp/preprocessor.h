// The pattern preprocessor: widens literal characters through dictionaries.
//
// Takes:    a CP932 pattern (SetTargetRegExp) and two lists of dictionaries
//           that the user of the preprocessor fills; it never owns or frees a
//           dictionary, it only reads them.
// Hands on: ProcessedRegExp(), the rewritten pattern that the component
//           compiles and uses as the key of its cache, so it is byte-exact:
//           each literal character (or run of literal characters) that is an
//           item of a dictionary row becomes "(item1|item2|...)" listing every
//           item of the first matching row in row order, metacharacters
//           escaped; everything else is copied byte for byte as written.
// Passes:   synonym dictionaries first, then fuzzy-character dictionaries,
//           each switched on by its own flag; both off: the pattern unchanged.
// Errors:   scanner errors of a pass raise ERegExpParser with the position in
//           the text of that pass; ProcessedRegExp() is then empty.
// Speed:    the built-in dictionary is searched through its first-character
//           index (TREDicIndex); every other dictionary row by row.
// Tests:    tests/regexp/test_preprocessor.cpp (the index against the row-by-row
//           search); fuzzed by tests/fuzz/fuzz_scanner.cpp.
#pragma once

#include "regexp/scanner.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// A dictionary row: CP932 strings that count as equivalent, in order. An
// item may hold several characters; an empty item never matches but adds an
// empty alternative to its row's group.
using TREDicRow = std::vector<std::string>;
// A dictionary: rows in order; the first row with a matching item wins.
using TREDictionary = std::vector<TREDicRow>;
// Dictionaries searched in order. The list holds references only.
using TREDicList = std::vector<const TREDictionary*>;

// The first-character index of a dictionary that never changes (the
// built-in one): for each character code, the non-empty items that begin
// with it, in (row, item) order, with their characters read once, and each
// row's group text made once. Looking a run up through it gives exactly the
// first hit of the row-by-row search, since an item whose first character
// differs from the run's can never match. Build gives null for a dictionary
// with an item that cannot be read or quoted: the plain search raises at
// such an item only where it reaches it, so only the plain search may be
// used there.
class TREDicIndex {
public:
    struct Item {
        int Row;
        std::vector<REChar> Chars;  // up to the first code 0, as MatchTokens reads
    };
    static std::unique_ptr<TREDicIndex> Build(const TREDictionary& Dic);
    // The items beginning with Ch, in dictionary order; null when none does.
    const std::vector<Item>* ItemsOf(REChar Ch) const;
    const std::string& Group(int Row) const { return FGroups[static_cast<std::size_t>(Row)]; }

private:
    std::unordered_map<REChar, std::vector<Item>> FItems;
    std::vector<std::string> FGroups;
};

// One token as the preprocessor records it. Its source text is the bytes
// StartPos .. EndPos - 1 of the scanned text (empty for the closing retk_End
// record, whose other fields are all 0).
struct TRETokenInfo {
    TREToken Kind = retk_End;
    REChar Char = 0;
    REChar CharEnd = 0;  // meaningful for retk_CharRange only
    int StartPos = 0;
    int EndPos = 0;
};

class TREPreProcessor {
public:
    explicit TREPreProcessor(std::string Str = {});

    // Hands the pattern to the scanner; Run then rewrites it.
    void SetTargetRegExp(std::string Str);
    // Rewrites the pattern of the last SetTargetRegExp according to the two
    // flags into ProcessedRegExp(). Calling it again rewrites the same
    // pattern again (with the flags as they are then).
    void Run();

    const std::string& ProcessedRegExp() const noexcept { return FProcessedRegExp; }

    // Setting a flag changes nothing by itself; the next Run uses it.
    bool UseFuzzyCharDic() const noexcept { return FUseFuzzyCharDic; }
    void SetUseFuzzyCharDic(bool Value) noexcept { FUseFuzzyCharDic = Value; }
    bool UseSynonymDic() const noexcept { return FUseSynonymDic; }
    void SetUseSynonymDic(bool Value) noexcept { FUseSynonymDic = Value; }

    // The lists to which a user appends dictionaries; they must outlive the
    // preprocessor's last Run.
    TREDicList& FuzzyCharDicList() noexcept { return FFuzzyCharDicList; }
    TREDicList& SynonymDicList() noexcept { return FSynonymDicList; }
    const TREDicList& FuzzyCharDicList() const noexcept { return FFuzzyCharDicList; }
    const TREDicList& SynonymDicList() const noexcept { return FSynonymDicList; }

    // The token records of the last pass (for inspection); they live until
    // the next pass begins.
    const std::vector<TRETokenInfo>& TokenList() const noexcept { return FTokenList; }

private:
    using TLookup = int (TREPreProcessor::*)(int, int);

    void MakeTokenList();
    void Process(TLookup Lookup);
    int FindSynonym(int I, int J);
    int FindFuzzyChar(int I, int J);
    int FindInList(const TREDicList& List, int I, int J);
    int FindInDic(int I, int J, const TREDictionary& Dic);
    int FindInIndex(int I, int J, const TREDicIndex& Index);
    int MatchTokens(const std::string& S, int I, int J) const;
    std::string SourceText(const TRETokenInfo& Token) const;

    TREScanner FScanner;
    std::string FTargetRegExp;  // the pattern every Run starts from
    std::string FProcessedRegExp;
    TREDicList FSynonymDicList;
    TREDicList FFuzzyCharDicList;
    std::vector<TRETokenInfo> FTokenList;
    std::string FReplaceText;  // the group built by the last dictionary hit
    bool FUseFuzzyCharDic = false;
    bool FUseSynonymDic = false;
};
