/*
 * Turns dictionary rows into regular-expression groups and, for a fixed dictionary, files each
 * non-empty item under its first character code, so that a lookup visits just the items that can
 * begin there.
 */
#include "regexp/dictionary.h"

#include <utility>

std::string GroupText(const TREDicRow& Row)
{
    std::string group(1, '(');
    for (std::size_t k = 0; k < Row.size(); ++k) {
        if (k > 0) group.push_back('|');
        group.append(QuoteMetaChars(Row[k]));
    }
    group.push_back(')');
    return group;
}

std::unique_ptr<TREDicIndex> TREDicIndex::Build(const TREDictionary& Dic)
{
    auto index = std::make_unique<TREDicIndex>();
    try {
        for (std::size_t row = 0; row < Dic.size(); ++row) {
            // Pushed even for a row without items, so that a group's position stays equal to its
            // row number.
            index->FGroups.push_back(GroupText(Dic[row]));
            for (const std::string& item : Dic[row]) {
                Item entry{static_cast<int>(row), {}};
                int at = 1;
                for (REChar c = GetREChar(item, at); c != 0; c = GetREChar(item, at))
                    entry.Chars.push_back(c);
                if (!entry.Chars.empty())  // empty items never match
                    index->FItems[entry.Chars[0]].push_back(std::move(entry));
            }
        }
    } catch (const ERegExpParser&) {
        return nullptr;
    }
    return index;
}

const std::vector<TREDicIndex::Item>* TREDicIndex::ItemsOf(REChar Ch) const
{
    const auto it = FItems.find(Ch);
    return it == FItems.end() ? nullptr : &it->second;
}

// FRows is declared before FIndex and so is filled first; Build reads the member, as the parameter
// has been moved from.
TREFrozenDic::TREFrozenDic(TREDictionary Rows)
    : FRows(std::move(Rows)), FIndex(TREDicIndex::Build(FRows))
{
}
