// The search routines over the flat tables of the current entry.
//
// Each public routine builds a small Runner (the tables, the separator byte
// and the anchor flags, read once) and lets it do the work; the runner's
// steps follow the routines' definitions one for one, with shortcuts that
// cannot change a result:
//  - MatchStd first asks the existence filter (TMatchFilter), where one is built, and
//    returns "no match" after one pass when no run can accept; the filter
//    takes two bytes a step where its table allows, or jumps with strchr to
//    the one byte that can begin a match;
//  - a run stops as soon as it enters a dead state (one from which neither
//    an accepting state nor a line-tail transition can be reached): it could
//    record no further match, and the line-end test would fail where it
//    finally stopped;
//  - a start position whose first byte cannot leave the start state towards
//    a live state is stepped over without a run, unless the start state
//    accepts or the position is one of the few the anchors care about.
#include "regexp/match_core.h"

#include "platform/mbcs.h"

namespace {

using State = TMatchTables::State;
using Byte = unsigned char;

// Characters are read and stepped over with the platform's ReadDBCSChar and
// DBCSCharLength; the callers make sure that *p is not the terminator.
inline void StepChar(const Byte*& p) noexcept { p += DBCSCharLength(p); }

inline const Byte* AsBytes(const char* p) noexcept { return reinterpret_cast<const Byte*>(p); }
inline const char* AsChars(const Byte* p) noexcept { return reinterpret_cast<const char*>(p); }

struct Runner {
    const TMatchTables& T;
    const TMatchFilter* F;  // null where none is built
    Byte Separator;  // 13 or 10
    bool HasLHead;
    bool HasLTail;

    const Byte* Prim(const Byte* p, State s) const noexcept
    {
        if (s < 0)
            return nullptr;
        const Byte* result = nullptr;
        State last;
        Byte first;  // first byte of the character read last; 0 at the end
        for (;;) {
            if (T.Accepted(s))
                result = p;
            last = s;
            first = *p;
            if (first == 0)
                break;
            const State next = T.Next(last, ReadDBCSChar(p));
            if (next == TMatchTables::Dead)
                return result;
            if (next == TMatchTables::None)
                break;
            s = next;
        }
        // The separator is a single byte, so it was read as one: p is past it.
        if ((first == 0 || first == Separator) && T.HasTailTrans(last))
            result = (first == 0) ? p : p - 1;
        return result;
    }

    const Byte* Head(const Byte* p, State s) const noexcept
    {
        if (!HasLHead)
            return Prim(p, s);
        const Byte* e1 = Prim(p, T.HeadNext(s));
        if (e1 == nullptr)
            return nullptr;
        const Byte* e2 = Prim(p, s);
        return (e2 != nullptr && e2 >= e1) ? e2 : e1;
    }

    // Whether MatchPrim from the start state can give a result at p.
    bool PrimMayMatchAt(const Byte* p) const noexcept
    {
        return T.Accepted(T.Start()) || T.CanBegin(*p) ||
               (*p == Separator && T.HasTailTrans(T.Start()));
    }

    void Scan(const Byte* text, const Byte*& ms, const Byte*& me) const noexcept
    {
        ms = me = nullptr;
        const Byte* p = text;
        while (*p != 0) {
            if (PrimMayMatchAt(p)) {
                if (const Byte* e = Prim(p, T.Start())) {
                    ms = p;
                    me = e;
                    return;
                }
            }
            if (*p == 10 && HasLHead) {
                if (const Byte* e = Head(p + 1, T.Start())) {
                    ms = p + 1;
                    me = e;
                    return;
                }
            }
            StepChar(p);
        }
        if (HasLTail && T.HasTailTrans(T.Start()))
            ms = me = p;
    }

    void Std(const Byte* text, const Byte*& ms, const Byte*& me) const noexcept
    {
        ms = me = nullptr;
        const State start = T.Start();
        const bool startAccepts = T.Accepted(start);
        if (*text == 0) {
            if (startAccepts)
                ms = me = text;
            return;
        }
        if (F != nullptr && !F->Accepts(text))
            return;
        for (const Byte* p = text; *p != 0; StepChar(p)) {
            if (!startAccepts && !T.CanBegin(*p))
                continue;
            State s = start;
            const Byte* q = p;
            for (;;) {
                if (T.Accepted(s)) {
                    ms = p;
                    me = q;
                }
                if (*q == 0)
                    break;
                s = T.Next(s, ReadDBCSChar(q));
                if (s < 0)
                    break;
            }
            if (ms != nullptr)
                return;
        }
    }

    void Anchored(const Byte* text, const Byte*& ms, const Byte*& me) const noexcept
    {
        ms = text;
        me = Head(text, T.Start());
        if (me == nullptr)
            Scan(text, ms, me);
    }
};

}  // namespace

const TRE_DFAState* TMatchCORE::NextDFAState(const TRE_DFAState* State, REChar Ch) noexcept
{
    if (State == nullptr)
        return nullptr;
    for (const TRE_DFATrans* t = State->TransList; t != nullptr; t = t->Next) {
        if (t->CharBegin > Ch)
            return nullptr;
        if (t->CharEnd >= Ch)
            return t->TransTo;
    }
    return nullptr;
}

bool TMatchCORE::IsLineSeparator(REChar Ch) const noexcept
{
    return (FLineSepMode == mcls_CRLF && Ch == 13) || (FLineSepMode == mcls_LF && Ch == 10);
}

namespace {

Runner MakeRunner(const TMatchCORE& core)
{
    return Runner{core.CurrentTables(), core.CurrentFilter(), static_cast<Byte>(core.LineSeparator() == mcls_LF ? 10 : 13),
                  core.HasLHead(), core.HasLTail()};
}

using RunFn = void (Runner::*)(const Byte*, const Byte*&, const Byte*&) const noexcept;

void RunSearch(const TMatchCORE& core, RunFn fn, const char* Text, const char*& MatchStart,
               const char*& MatchEnd)
{
    const Byte* ms = nullptr;
    const Byte* me = nullptr;
    const Runner r = MakeRunner(core);
    (r.*fn)(AsBytes(Text), ms, me);
    MatchStart = AsChars(ms);
    MatchEnd = AsChars(me);
}

}  // namespace

const char* TMatchCORE::MatchPrim(const char* Text, State S) const noexcept
{
    return AsChars(MakeRunner(*this).Prim(AsBytes(Text), S));
}

const char* TMatchCORE::MatchHead(const char* Text, State S) const noexcept
{
    return AsChars(MakeRunner(*this).Head(AsBytes(Text), S));
}

void TMatchCORE::MatchScan(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept
{
    RunSearch(*this, &Runner::Scan, Text, MatchStart, MatchEnd);
}

void TMatchCORE::MatchStd(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept
{
    RunSearch(*this, &Runner::Std, Text, MatchStart, MatchEnd);
}

void TMatchCORE::MatchAnchored(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept
{
    RunSearch(*this, &Runner::Anchored, Text, MatchStart, MatchEnd);
}
