// TAWKStr: the bound search routine and the dictionary flags.
#include "regexp/awk_str.h"

#include "regexp/fuzzy_dic.h"

#include <limits>

TAWKStr::TAWKStr() { FuzzyCharDicList().push_back(&FuzzyCharDic()); }

void TAWKStr::WriteRegExp(const std::string& Value)
{
    TMatchCORE::WriteRegExp(Value);
    FStdBound = !HasLHead() && !HasLTail();
    FMatchProc = FStdBound ? &TMatchCORE::MatchStd : &TMatchCORE::MatchAnchored;
}

bool TAWKStr::UseFuzzyCharDic() const { return PreProcessor().UseFuzzyCharDic(); }
bool TAWKStr::UseSynonymDic() const { return PreProcessor().UseSynonymDic(); }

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

std::int32_t TAWKStr::Match(const std::string& S, std::int32_t& MatchPos, std::int32_t& MatchLen) const noexcept
{
    return Match(S.c_str(), MatchPos, MatchLen);
}

std::int32_t TAWKStr::Match(const char* S, std::int32_t& MatchPos, std::int32_t& MatchLen) const noexcept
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

std::int32_t TAWKStr::MatchEntry(std::string_view S, std::int32_t& MatchPos, std::int32_t& MatchLen) const noexcept
{
    const char* start = nullptr;
    const char* end = nullptr;
    if (FStdBound)
        MatchStdEntry(S.data(), S.size(), start, end);
    else
        (this->*FMatchProc)(S.data(), start, end);
    return Report(S.data(), start, end, MatchPos, MatchLen);
}

std::int32_t TAWKStr::Report(const char* S, const char* start, const char* end, std::int32_t& MatchPos,
                             std::int32_t& MatchLen) noexcept
{
    // Positions and lengths are 32-bit: a match that they cannot express (in
    // a text of 2 GB or more) is reported as none rather than as a wrong
    // place.
    constexpr std::ptrdiff_t Largest = std::numeric_limits<std::int32_t>::max();
    if (start == nullptr || start - S >= Largest || end - start > Largest) {
        MatchPos = MatchLen = 0;
        return 0;
    }
    MatchPos = static_cast<std::int32_t>(start - S) + 1;
    MatchLen = static_cast<std::int32_t>(end - start);
    return MatchPos;
}
