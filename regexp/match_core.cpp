// TMatchCORE: the runner of the current entry, and the DFA's own lookup.
#include "regexp/match_core.h"

// FLineSepMode is declared before FRunner, so its default is already set when CurrentRunner reads
// it here.
TMatchCORE::TMatchCORE() : FRunner(CurrentRunner()) {}

TMatchRunner TMatchCORE::CurrentRunner() const noexcept
{
    // The runner is given one separator byte: in CRLF mode that is the 13 alone.
    return TMatchRunner({CurrentTables(), CurrentFilter(), CurrentReverse(), CurrentFactor()},
                        FLineSepMode == mcls_LF ? 10 : 13, HasLHead(), HasLTail());
}

void TMatchCORE::WriteRegExp(const std::string& Value)
{
    try {
        TRegularExpression::WriteRegExp(Value);
    } catch (...) {
        FRunner = CurrentRunner();
        throw;
    }
    FRunner = CurrentRunner();
}

void TMatchCORE::SetLineSeparator(TMatchCORE_LineSeparator Mode) noexcept
{
    FLineSepMode = Mode;
    // The runner holds the separator byte it was made with, so a new mode takes effect only
    // through a new runner.
    FRunner = CurrentRunner();
}

const TRE_DFAState* TMatchCORE::NextDFAState(const TRE_DFAState* State, REChar Ch) noexcept
{
    if (State == nullptr) return nullptr;
    for (const TRE_DFATrans* t = State->TransList; t != nullptr; t = t->Next) {
        // The ascending order lets a gap end the walk early: with ranges 10-20 and 30-40, Ch 25
        // passes the first and stops at the second, since 30 > 25.
        if (t->CharBegin > Ch) return nullptr;
        if (t->CharEnd >= Ch) return t->TransTo;
    }
    return nullptr;
}

bool TMatchCORE::IsLineSeparator(REChar Ch) const noexcept
{
    // Agrees with the byte CurrentRunner picks: in CRLF mode a 10 is no separator, in LF mode a 13
    // is none.
    return (FLineSepMode == mcls_CRLF && Ch == 13) || (FLineSepMode == mcls_LF && Ch == 10);
}

const char* TMatchCORE::MatchPrim(const char* Text, State S) const noexcept
{
    return FRunner.Prim(Text, S);
}

const char* TMatchCORE::MatchHead(const char* Text, State S) const noexcept
{
    return FRunner.Head(Text, S);
}

void TMatchCORE::MatchScan(const char* Text, const char*& MatchStart,
                           const char*& MatchEnd) const noexcept
{
    FRunner.Scan(Text, MatchStart, MatchEnd);
}

void TMatchCORE::MatchAnchored(const char* Text, const char*& MatchStart,
                               const char*& MatchEnd) const noexcept
{
    FRunner.Anchored(Text, MatchStart, MatchEnd);
}
