#include "regexp/preprocessor.h"

#include <utility>

TREPreProcessor::TREPreProcessor(std::string Str) : FScanner(Str), FTargetRegExp(std::move(Str)) {}

void TREPreProcessor::SetTargetRegExp(std::string Str)
{
    FScanner.SetText(Str);
    FTargetRegExp = std::move(Str);
}

// Each pass scans its own text from the first byte: the synonym pass the
// pattern, the fuzzy pass what the synonym pass made of it. Restarting the
// scanner here (rather than relying on SetTargetRegExp having just done so)
// makes a second Run rewrite the same pattern instead of an exhausted scan.
void TREPreProcessor::Run()
{
    FProcessedRegExp = FTargetRegExp;
    if (FUseSynonymDic) {
        FScanner.SetText(FProcessedRegExp);
        Process(&TREPreProcessor::FindSynonym);
    }
    if (FUseFuzzyCharDic) {
        FScanner.SetText(FProcessedRegExp);
        Process(&TREPreProcessor::FindFuzzyChar);
    }
}

// Scans the whole text before anything is written, so that a scanner error
// ends the pass before any output exists. The closing retk_End record (all
// other fields 0) guarantees every literal run a non-literal end.
void TREPreProcessor::MakeTokenList()
{
    int start = FScanner.Index();
    FTokenList.clear();
    while (FScanner.GetToken() != retk_End) {
        FTokenList.push_back(TRETokenInfo{FScanner.Token(), FScanner.Char(), FScanner.CharEnd(),
                                          start, FScanner.Index()});
        start = FScanner.Index();
    }
    FTokenList.push_back(TRETokenInfo{});
}

std::string TREPreProcessor::SourceText(const TRETokenInfo& Token) const
{
    if (Token.EndPos <= Token.StartPos) return {};
    return FScanner.Text().substr(static_cast<std::size_t>(Token.StartPos - 1),
                                  static_cast<std::size_t>(Token.EndPos - Token.StartPos));
}

// Copies every token as written, except runs of literal characters outside
// bracket classes, in which the lookup replaces what the dictionaries know.
// The result is built aside and stored only when the pass succeeds.
void TREPreProcessor::Process(TLookup Lookup)
{
    FProcessedRegExp.clear();
    MakeTokenList();
    std::string out;
    const int count = static_cast<int>(FTokenList.size());
    bool inClass = false;
    int i = 0;
    while (i < count) {
        const TRETokenInfo& t = FTokenList[static_cast<std::size_t>(i)];
        if (t.Kind == retk_LBra || t.Kind == retk_LBraNeg) inClass = true;
        if (t.Kind == retk_RBra) inClass = false;
        if (t.Kind != retk_Char || inClass) {
            out += SourceText(t);
            ++i;
            continue;
        }
        int j = i;
        while (FTokenList[static_cast<std::size_t>(j)].Kind == retk_Char) ++j;
        while (i < j) {
            const int r = (this->*Lookup)(i, j);
            if (r != -1) {
                out += FReplaceText;
                i = r;
            } else {
                out += SourceText(FTokenList[static_cast<std::size_t>(i)]);
                ++i;
            }
        }
    }
    FProcessedRegExp = std::move(out);
}

int TREPreProcessor::FindSynonym(int I, int J)
{
    return FindInList(FSynonymDicList, I, J);
}

int TREPreProcessor::FindFuzzyChar(int I, int J)
{
    return FindInList(FFuzzyCharDicList, I, J);
}

int TREPreProcessor::FindInList(const TREDicList& List, int I, int J)
{
    for (const TREDicRef& dic : List) {
        if (dic.Rows() == nullptr) continue;
        const TREDicIndex* index = dic.Index();
        const int r = index != nullptr ? FindInIndex(I, J, *index) : FindInDic(I, J, *dic.Rows());
        if (r != -1) return r;
    }
    return -1;
}

// The first row in order with any item matching at record I wins (not the
// longest match); the group lists every item of that row, in row order.
int TREPreProcessor::FindInDic(int I, int J, const TREDictionary& Dic)
{
    for (const TREDicRow& row : Dic) {
        for (const std::string& item : row) {
            const int r = MatchTokens(item, I, J);
            if (r == -1) continue;
            FReplaceText = GroupText(row);
            return r;
        }
    }
    return -1;
}

// The same first hit as FindInDic, through the index: only items beginning
// with record I's character are compared, in dictionary order.
int TREPreProcessor::FindInIndex(int I, int J, const TREDicIndex& Index)
{
    const std::vector<TREDicIndex::Item>* items =
        Index.ItemsOf(FTokenList[static_cast<std::size_t>(I)].Char);
    if (items == nullptr) return -1;
    for (const TREDicIndex::Item& item : *items) {
        int k = I;
        std::size_t m = 0;
        while (m < item.Chars.size() && k < J &&
               item.Chars[m] == FTokenList[static_cast<std::size_t>(k)].Char) {
            ++k;
            ++m;
        }
        if (m < item.Chars.size()) continue;
        FReplaceText = Index.Group(item.Row);
        return k;
    }
    return -1;
}

// Compares the characters of S with the codes of records I .. J-1; returns
// the record after the match, or -1 when S is empty (or begins with a zero
// byte), differs, or is longer than the run.
int TREPreProcessor::MatchTokens(const std::string& S, int I, int J) const
{
    if (S.empty()) return -1;
    int k = I;
    int index = 1;
    REChar c = GetREChar(S, index);
    while (c != 0 && k < J) {
        if (c != FTokenList[static_cast<std::size_t>(k)].Char) return -1;
        ++k;
        c = GetREChar(S, index);
    }
    // An item that begins with a zero byte is used up before any record is
    // compared; counting that as a hit of no records would leave the pass
    // at the same record for ever.
    return (c == 0 && k > I) ? k : -1;
}
