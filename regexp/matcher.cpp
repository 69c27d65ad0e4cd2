// The search routines. Their steps follow the routines' definitions one for
// one, with shortcuts that cannot change a result:
//  - Std first asks the existence filter, where one is built, and returns
//    "no match" after that one pass when no run can accept; the filter takes
//    two bytes a step where its table allows, or jumps with strchr to the one
//    byte that can begin a match;
//  - a run stops as soon as it enters a dead state (one from which neither
//    an accepting state nor a line-tail transition can be reached): it could
//    record no further match, and the line-end test would fail where it
//    finally stopped;
//  - a start position whose first byte cannot leave the start state towards
//    a live state is stepped over without a run, unless the start state
//    accepts or the position is one of the few the anchors care about.
// Characters are read and stepped over with the platform's ReadDBCSChar and
// DBCSCharLength; every caller has made sure that *p is not the terminator.
#include "regexp/matcher.h"

#include "platform/mbcs.h"

namespace {

using Byte = unsigned char;

inline void StepChar(const Byte*& p) noexcept { p += DBCSCharLength(p); }

inline const Byte* AsBytes(const char* p) noexcept { return reinterpret_cast<const Byte*>(p); }
inline const char* AsChars(const Byte* p) noexcept { return reinterpret_cast<const char*>(p); }

// Runs a routine over bytes and hands its results on as chars.
template <class Routine>
void OverBytes(const char* Text, const char*& MatchStart, const char*& MatchEnd, Routine routine) noexcept
{
    const Byte* ms = nullptr;
    const Byte* me = nullptr;
    routine(AsBytes(Text), ms, me);
    MatchStart = AsChars(ms);
    MatchEnd = AsChars(me);
}

}  // namespace

const char* TMatchRunner::Prim(const char* p, State s) const noexcept { return AsChars(PrimBytes(AsBytes(p), s)); }

const char* TMatchRunner::Head(const char* p, State s) const noexcept { return AsChars(HeadBytes(AsBytes(p), s)); }

void TMatchRunner::Scan(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept
{
    OverBytes(Text, MatchStart, MatchEnd, [this](const Byte* t, const Byte*& ms, const Byte*& me) { ScanBytes(t, ms, me); });
}

void TMatchRunner::StdRuns(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept
{
    OverBytes(Text, MatchStart, MatchEnd,
              [this](const Byte* t, const Byte*& ms, const Byte*& me) { StdRunsBytes(t, ms, me); });
}

void TMatchRunner::Anchored(const char* Text, const char*& MatchStart, const char*& MatchEnd) const noexcept
{
    MatchStart = Text;
    MatchEnd = AsChars(HeadBytes(AsBytes(Text), FTables->Start()));
    if (MatchEnd == nullptr)
        Scan(Text, MatchStart, MatchEnd);
}

const TMatchRunner::Byte* TMatchRunner::PrimBytes(const Byte* p, State s) const noexcept
{
    if (s < 0)
        return nullptr;
    const TMatchTables& T = *FTables;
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
    if ((first == 0 || first == FSeparator) && T.HasTailTrans(last))
        result = (first == 0) ? p : p - 1;
    return result;
}

const TMatchRunner::Byte* TMatchRunner::HeadBytes(const Byte* p, State s) const noexcept
{
    if (!FHasLHead)
        return PrimBytes(p, s);
    const Byte* e1 = PrimBytes(p, FTables->HeadNext(s));
    if (e1 == nullptr)
        return nullptr;
    const Byte* e2 = PrimBytes(p, s);
    return (e2 != nullptr && e2 >= e1) ? e2 : e1;
}

// Whether Prim from the start state can give a result at p.
bool TMatchRunner::PrimMayMatchAt(const Byte* p) const noexcept
{
    const TMatchTables& T = *FTables;
    return T.Accepted(T.Start()) || T.CanBegin(*p) || (*p == FSeparator && T.HasTailTrans(T.Start()));
}

void TMatchRunner::ScanBytes(const Byte* text, const Byte*& ms, const Byte*& me) const noexcept
{
    const TMatchTables& T = *FTables;
    ms = me = nullptr;
    const Byte* p = text;
    while (*p != 0) {
        if (PrimMayMatchAt(p)) {
            if (const Byte* e = PrimBytes(p, T.Start())) {
                ms = p;
                me = e;
                return;
            }
        }
        if (*p == 10 && FHasLHead) {
            if (const Byte* e = HeadBytes(p + 1, T.Start())) {
                ms = p + 1;
                me = e;
                return;
            }
        }
        StepChar(p);
    }
    if (FHasLTail && T.HasTailTrans(T.Start()))
        ms = me = p;
}

void TMatchRunner::StdRunsBytes(const Byte* text, const Byte*& ms, const Byte*& me) const noexcept
{
    const TMatchTables& T = *FTables;
    ms = me = nullptr;
    const State start = T.Start();
    const bool startAccepts = T.Accepted(start);
    if (*text == 0) {
        if (startAccepts)
            ms = me = text;
        return;
    }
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
