// The pattern preprocessor: widens literal characters through dictionaries.
//
// Takes:    a CP932 pattern (SetTargetRegExp) and two lists of dictionaries
//           (dictionary.h) that the user of the preprocessor fills; it never
//           owns or frees a dictionary, it only reads them.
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
// Speed:    a frozen dictionary (the built-in one) is searched through its
//           first-character index; every other dictionary row by row.
// Tests:    tests/regexp/test_preprocessor.cpp (the index against the row-by-row
//           search); fuzzed by tests/fuzz/fuzz_scanner.cpp.
#pragma once

#include <string>
#include <vector>

#include "regexp/dictionary.h"
#include "regexp/scanner.h"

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
