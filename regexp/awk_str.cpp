// TAWKStr: the bound search routine and the dictionary flags.
#include "regexp/awk_str.h"

#include "regexp/fuzzy_dic.h"

TAWKStr::TAWKStr()
{
    FuzzyCharDicList().push_back(&FuzzyCharDic());
}

void TAWKStr::WriteRegExp(const std::string& Value)
{
    TMatchCORE::WriteRegExp(Value);
    FStdBound = !IsAnchored(ChooseSearch(HasLHead(), HasLTail(), CurrentFactor() != nullptr));
    FMatchProc = FStdBound ? &TMatchCORE::MatchStd : &TMatchCORE::MatchAnchored;
}

bool TAWKStr::UseFuzzyCharDic() const
{
    return PreProcessor().UseFuzzyCharDic();
}
bool TAWKStr::UseSynonymDic() const
{
    return PreProcessor().UseSynonymDic();
}

void TAWKStr::SetUseFuzzyCharDic(bool Value)
{
    PreProcessor().SetUseFuzzyCharDic(Value);
    WriteRegExp(RegExp());
}

void TAWKStr::SetUseSynonymDic(bool Value)
{
    PreProcessor().SetUseSynonymDic(Value);
    WriteRegExp(RegExp());
}

std::int32_t TAWKStr::Match(const std::string& S, std::int32_t& MatchPos,
                            std::int32_t& MatchLen) const noexcept
{
    return Match(S.c_str(), MatchPos, MatchLen);
}

std::int32_t TAWKStr::Match(const char* S, std::int32_t& MatchPos,
                            std::int32_t& MatchLen) const noexcept
{
    const char* start = nullptr;
    const char* end = nullptr;
    // MatchStd, inline, is called as itself: most texts of a list end at its
    // first step, the filter, and then the call through the pointer would
    // cost as much as that step.
    if (FStdBound)
        MatchStd(S, start, end);
    else
        (this->*FMatchProc)(S, start, end);
    return Report(S, start, end, MatchPos, MatchLen);
}
