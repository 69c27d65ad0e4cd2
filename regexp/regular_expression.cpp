// TRegularExpression: the cache and the compile pipeline.
//
// The cache is a vector of (key, DFA, tables, filter, reverse automaton) in
// the order the rules fix: entry 0 the empty pattern, entries 1.. from the
// newest insertion to the oldest. Thirty short entries make the linear walk and the insertion at
// index 1 cheaper than any index would be.
#include "regexp/regular_expression.h"

#include <utility>

#include "platform/exception.h"
#include "regexp/matcher.h"
#include "regexp/nfa.h"
#include "regexp/parser.h"
#include "regexp/required_factor.h"

TRegularExpression::TRegularExpression()
{
    FDFACache.push_back(CacheEntry{std::string(), nullptr, nullptr, nullptr, nullptr, nullptr});
    FCurrentIndex = 0;
    FPreProcessor = std::make_unique<TREPreProcessor>(std::string());
    Compile(FDFACache[0].Text);
}

TRegularExpression::~TRegularExpression()
{
    FPreProcessor.reset();
    DestroyDFACache();
}

void TRegularExpression::DestroyDFACache() noexcept
{
    FDFACache.clear();
}

std::int32_t TRegularExpression::FindInCache(const std::string& Pattern) const
{
    for (std::size_t i = 0; i < FDFACache.size(); ++i)
        if (FDFACache[i].Text == Pattern) return static_cast<std::int32_t>(i);
    return -1;
}

void TRegularExpression::WriteRegExp(const std::string& Value)
{
    std::string source = Value;
    // A preprocessor fault leaves everything as it was.
    std::string key;
    if (const std::string* remembered = RememberedKey(Value)) {
        key = *remembered;
    } else {
        FPreProcessor->SetTargetRegExp(Value);
        FPreProcessor->Run();
        key = FPreProcessor->ProcessedRegExp();
        RememberKey(Value, key);
    }
    try {
        MakeCurrent(key);
        FSourceRegExp = std::move(source);
    } catch (...) {
        FCurrentIndex = 0;
        FSourceRegExp.clear();
        throw;
    }
}

bool TRegularExpression::KeyMemoUsable() const
{
    const TREPreProcessor& pre = *FPreProcessor;
    auto frozenOnly = [](const TREDicList& list) {
        for (const TREDicRef& dic : list)
            if (dic.Rows() != nullptr && !dic.Frozen()) return false;
        return true;
    };
    return (!pre.UseFuzzyCharDic() || frozenOnly(pre.FuzzyCharDicList())) &&
           (!pre.UseSynonymDic() || frozenOnly(pre.SynonymDicList()));
}

const std::string* TRegularExpression::RememberedKey(const std::string& Value) const
{
    if (!KeyMemoUsable()) return nullptr;
    TREPreProcessor& pre = *FPreProcessor;
    for (auto it = FKeyMemo.rbegin(); it != FKeyMemo.rend(); ++it) {
        if (it->Source == Value && it->Fuzzy == pre.UseFuzzyCharDic() &&
            it->Synonym == pre.UseSynonymDic() && it->FuzzyList == pre.FuzzyCharDicList() &&
            it->SynonymList == pre.SynonymDicList())
            return &it->Key;
    }
    return nullptr;
}

void TRegularExpression::RememberKey(const std::string& Value, const std::string& Key)
{
    if (!KeyMemoUsable()) return;
    if (static_cast<std::int32_t>(FKeyMemo.size()) >= FDFACacheMax)
        FKeyMemo.erase(FKeyMemo.begin());
    TREPreProcessor& pre = *FPreProcessor;
    FKeyMemo.push_back(KeyMemo{Value, Key, pre.UseFuzzyCharDic(), pre.UseSynonymDic(),
                               pre.FuzzyCharDicList(), pre.SynonymDicList()});
}

void TRegularExpression::MakeCurrent(const std::string& Key)
{
    FCurrentIndex = FindInCache(Key);
    if (FCurrentIndex != -1) return;
    // Evict the oldest insertion; entry 0 is never the last, since the cache
    // holds at least two entries whenever it is full.
    if (static_cast<std::int32_t>(FDFACache.size()) >= FDFACacheMax && FDFACache.size() > 1)
        FDFACache.pop_back();
    FDFACache.insert(FDFACache.begin() + 1,
                     CacheEntry{Key, nullptr, nullptr, nullptr, nullptr, nullptr});
    FCurrentIndex = 1;
    Compile(FDFACache[1].Text);
}

// Parser and NFA are locals that free themselves on every path; the entry
// receives its DFA, tables, filter and reverse automaton only once all are
// finished, so the current entry never names a half-built automaton.
void TRegularExpression::Compile(const std::string& Pattern)
{
    try {
        auto parser = std::make_unique<TREParser>(Pattern);
        parser->Run();
        std::vector<TRequiredFactor::Needle> needles =
            TRequiredFactor::Derive(parser->ParseTree().HeadNode());
        auto factor =
            needles.empty() ? nullptr : std::make_unique<TMatchFactor>(std::move(needles));
        auto nfa = std::make_unique<TRE_NFA>(*parser, LineHeadCode(), LineTailCode());
        FLHeadCode = nfa->LHeadCode();
        FLTailCode = nfa->LTailCode();
        nfa->Run();
        auto dfa = std::make_unique<TRE_DFA>(*nfa);
        dfa->Build();
        auto tables = std::make_unique<TMatchTables>(*dfa, FLHeadCode, FLTailCode);
        // A required factor refuses the texts without a match before a
        // filter would: where the search starts with it, no filter is built,
        // which halves a short query's compile.
        const TSearchRoutine search =
            ChooseSearch(dfa->HasLHead(), dfa->HasLTail(), factor != nullptr);
        auto filter = StartsWithFactor(search) ? nullptr : TMatchFilter::Build(*tables);
        auto reverse = tables->UsesTable() ? std::make_unique<TMatchReverse>(*tables) : nullptr;
        CacheEntry& entry = FDFACache[FCurrentIndex];
        entry.DFA = std::move(dfa);
        entry.Tables = std::move(tables);
        entry.Filter = std::move(filter);
        entry.Reverse = std::move(reverse);
        entry.Factor = std::move(factor);
    } catch (...) {
        // Entry 0 is compiled by the constructor; if even that fails, there
        // is no component to leave in a defined state.
        if (FCurrentIndex != 0) FDFACache.erase(FDFACache.begin() + FCurrentIndex);
        FCurrentIndex = 0;
        throw;
    }
}

void TRegularExpression::CheckInvariants() const
{
    auto fail = [](const char* what) {
        throw Exception(std::string("TRegularExpression: ") + what);
    };
    if (FDFACache.empty() || !FDFACache[0].Text.empty()) fail("entry 0 is not the empty pattern");
    if (static_cast<std::int32_t>(FDFACache.size()) > FDFACacheMax)
        fail("the cache holds more entries than its capacity");
    if (FCurrentIndex < 0 || FCurrentIndex >= CacheCount())
        fail("the current index names no entry");
    for (std::size_t i = 0; i < FDFACache.size(); ++i) {
        if (!FDFACache[i].DFA || !FDFACache[i].Tables) fail("an entry has no finished automaton");
        for (std::size_t j = i + 1; j < FDFACache.size(); ++j)
            if (FDFACache[i].Text == FDFACache[j].Text) fail("a key occurs twice");
    }
}
