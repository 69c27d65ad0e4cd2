// Dictionaries of equivalent spellings: their rows, the frozen form with its
// first-character index, and the group text a hit becomes.
//
// Takes:    rows of CP932 strings, made by the user of a preprocessor or
//           (the built-in one, fuzzy_dic.h) by the engine.
// Hands on: TREDicList, the lists a preprocessor searches in order; each
//           entry names a dictionary and, when it is frozen, its index.
//           GroupText, the text that replaces a hit.
// Owns:     a TREFrozenDic owns its rows and its index; a list only refers
//           to dictionaries, which must outlive every search of it.
// Invariant: a frozen dictionary never changes after it is made, so its
//           index finds exactly the first hit of the row-by-row search, and
//           a result made from it may be remembered; a dictionary that is not
//           frozen may change between two searches.
// Tests:    tests/regexp/test_preprocessor.cpp (the index against the
//           row-by-row search).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "regexp/scanner.h"

// A dictionary row: CP932 strings that count as equivalent, in order. An
// item may hold several characters; an empty item never matches but adds an
// empty alternative to its row's group.
using TREDicRow = std::vector<std::string>;
// A dictionary: rows in order; the first row with a matching item wins.
using TREDictionary = std::vector<TREDicRow>;

// "(" item1 "|" item2 ... ")": every item of the row in row order, its
// metacharacters escaped; an empty item gives an empty alternative. Raises
// like QuoteMetaChars for an item that ends in a lead byte.
std::string GroupText(const TREDicRow& Row);

// The first-character index of a dictionary that never changes: for each
// character code, the non-empty items that begin with it, in (row, item)
// order, with their characters read once, and each row's group text made
// once. Looking a run up through it gives exactly the first hit of the
// row-by-row search, since an item whose first character differs from the
// run's can never match. Build gives null for a dictionary with an item
// that cannot be read or quoted: the row-by-row search raises at such an
// item only where it reaches it, so only that search may be used there.
class TREDicIndex {
public:
    struct Item {
        int Row;
        std::vector<REChar> Chars;  // up to the first code 0, as the row-by-row search reads
    };
    static std::unique_ptr<TREDicIndex> Build(const TREDictionary& Dic);
    // The items beginning with Ch, in dictionary order; null when none does.
    const std::vector<Item>* ItemsOf(REChar Ch) const;
    const std::string& Group(int Row) const { return FGroups[static_cast<std::size_t>(Row)]; }

private:
    std::unordered_map<REChar, std::vector<Item>> FItems;
    std::vector<std::string> FGroups;
};

// A dictionary that never changes, with its index.
class TREFrozenDic {
public:
    explicit TREFrozenDic(TREDictionary Rows);

    const TREDictionary& Rows() const noexcept { return FRows; }
    // Null when an item cannot be read (see TREDicIndex::Build).
    const TREDicIndex* Index() const noexcept { return FIndex.get(); }

private:
    TREDictionary FRows;
    std::unique_ptr<TREDicIndex> FIndex;
};

// One entry of a dictionary list: a dictionary of the user's, searched row
// by row, or a frozen one, searched through its index. Either converts to it.
class TREDicRef {
public:
    TREDicRef(const TREDictionary* Dic) noexcept : FRows(Dic) {}
    TREDicRef(const TREFrozenDic* Dic) noexcept
        : FRows(Dic != nullptr ? &Dic->Rows() : nullptr), FFrozen(Dic)
    {
    }

    const TREDictionary* Rows() const noexcept { return FRows; }  // null: an empty entry
    bool Frozen() const noexcept { return FFrozen != nullptr; }
    const TREDicIndex* Index() const noexcept
    {
        return FFrozen != nullptr ? FFrozen->Index() : nullptr;
    }

    friend bool operator==(const TREDicRef&, const TREDicRef&) = default;

private:
    const TREDictionary* FRows;
    const TREFrozenDic* FFrozen = nullptr;
};

// Dictionaries searched in order. The list holds references only.
using TREDicList = std::vector<TREDicRef>;
