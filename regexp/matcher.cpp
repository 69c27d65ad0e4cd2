// The search routines. Their steps follow the routines' definitions one for
// one, with shortcuts that cannot change a result:
//  - Std and Anchored first ask for the pattern's required factor, where it
//    has one: a text that holds none of its needles cannot match; on an
//    entry of the list, Std then starts runs only within the factor's lead
//    before the places where its pass found a needle (a match starts so);
//  - Std then asks the existence filter, where one is built, and returns
//    "no match" after that one pass when no run can accept; the filter takes
//    two bytes a step where its table allows, or jumps with strchr to the one
//    byte that can begin a match. Where it accepts, it names a boundary
//    before which no match starts, and the runs begin there;
//  - a run stops as soon as it enters a dead state (one from which neither
//    an accepting state nor a line-tail transition can be reached): it could
//    record no further match, and the line-end test would fail where it
//    finally stopped;
//  - a start position whose first byte cannot leave the start state towards
//    a live state is stepped over without a run, unless the start state
//    accepts or the position is one of the few the anchors care about;
//  - once the runs have read more than their budget, the reverse automaton
//    says at which start position the first match lies, and the search goes
//    on from there: every position before it would have failed.
// Characters are read and stepped over with the platform's ReadDBCSChar and
// DBCSCharLength; every caller has made sure that *p is not the terminator.
#include "regexp/matcher.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/mbcs.h"

namespace {

using Byte = unsigned char;

inline void StepChar(const Byte*& p) noexcept
{
    p += DBCSCharLength(p);
}

inline const Byte* AsBytes(const char* p) noexcept
{
    return reinterpret_cast<const Byte*>(p);
}
inline const char* AsChars(const Byte* p) noexcept
{
    return reinterpret_cast<const char*>(p);
}

// Runs a routine over bytes and hands its results on as chars.
template <class Routine>
void OverBytes(const char* Text, const char*& MatchStart, const char*& MatchEnd,
               Routine routine) noexcept
{
    const Byte* ms = nullptr;
    const Byte* me = nullptr;
    routine(AsBytes(Text), ms, me);
    MatchStart = AsChars(ms);
    MatchEnd = AsChars(me);
}

}  // namespace

// The runs of one search: the bytes they read, against the budget.
struct TMatchRunner::Restarts {
    const Byte* Text;
    std::uint64_t* Counter;
    bool Asked;  // the reverse automaton was asked already, or there is none
    std::uint64_t Read = 0;

    Restarts(const Byte* text, std::uint64_t* counter, bool asked) noexcept
        : Text(text), Counter(counter), Asked(asked)
    {
    }
    ~Restarts()
    {
        if (Counter != nullptr) *Counter += Read;
    }
    Restarts(const Restarts&) = delete;
    Restarts& operator=(const Restarts&) = delete;
    // Whether the runs up to p, the next start position, read more than
    // the budget allows.
    bool Due(const Byte* p, const Budget& b) const noexcept
    {
        return !Asked && Read > b.Factor * static_cast<std::uint64_t>(p - Text) + b.Slack;
    }
};

const char* TMatchRunner::Prim(const char* p, State s) const noexcept
{
    std::uint64_t read = 0;
    return AsChars(PrimBytes(AsBytes(p), s, read));
}

const char* TMatchRunner::Head(const char* p, State s) const noexcept
{
    std::uint64_t read = 0;
    return AsChars(HeadBytes(AsBytes(p), s, read));
}

void TMatchRunner::Scan(const char* Text, const char*& MatchStart,
                        const char*& MatchEnd) const noexcept
{
    OverBytes(Text, MatchStart, MatchEnd, [this](const Byte* t, const Byte*& ms, const Byte*& me) {
        Restarts r(t, FWork, FReverse == nullptr);
        ScanBytes(t, ms, me, r);
    });
}

void TMatchRunner::StdRuns(const char* Text, const char*& MatchStart,
                           const char*& MatchEnd) const noexcept
{
    OverBytes(Text, MatchStart, MatchEnd,
              [this](const Byte* t, const Byte*& ms, const Byte*& me) { StdRunsBytes(t, ms, me); });
}

void TMatchRunner::Anchored(const char* Text, const char*& MatchStart,
                            const char*& MatchEnd) const noexcept
{
    OverBytes(Text, MatchStart, MatchEnd, [this](const Byte* t, const Byte*& ms, const Byte*& me) {
        if (StartsWithFactor(FSearch) && !FFactor->MayMatch(t)) {
            ms = me = nullptr;
            return;
        }
        Restarts r(t, FWork, FReverse == nullptr);
        ms = t;
        me = HeadBytes(t, FTables->Start(), r.Read);
        if (me == nullptr) ScanBytes(t, ms, me, r);
    });
}

const TMatchRunner::Byte* TMatchRunner::PrimBytes(const Byte* p, State s,
                                                  std::uint64_t& Read) const noexcept
{
    if (s < 0) return nullptr;
    const TMatchTables& T = *FTables;
    const Byte* const from = p;
    const Byte* result = nullptr;
    State last;
    Byte first;  // first byte of the character read last; 0 at the end
    for (;;) {
        if (T.Accepted(s)) result = p;
        last = s;
        first = *p;
        if (first == 0) break;
        const State next = T.Next(last, ReadDBCSChar(p));
        if (next == TMatchTables::Dead) {
            Read += static_cast<std::uint64_t>(p - from);
            return result;
        }
        if (next == TMatchTables::None) break;
        s = next;
    }
    Read += static_cast<std::uint64_t>(p - from);
    // The separator is a single byte, so it was read as one: p is past it.
    if ((first == 0 || first == FSeparator) && T.HasTailTrans(last))
        result = (first == 0) ? p : p - 1;
    return result;
}

const TMatchRunner::Byte* TMatchRunner::HeadBytes(const Byte* p, State s,
                                                  std::uint64_t& Read) const noexcept
{
    if (!FHasLHead) return PrimBytes(p, s, Read);
    const Byte* e1 = PrimBytes(p, FTables->HeadNext(s), Read);
    if (e1 == nullptr) return nullptr;
    const Byte* e2 = PrimBytes(p, s, Read);
    return (e2 != nullptr && e2 >= e1) ? e2 : e1;
}

// Whether Prim from the start state can give a result at p.
bool TMatchRunner::PrimMayMatchAt(const Byte* p) const noexcept
{
    const TMatchTables& T = *FTables;
    return T.Accepted(T.Start()) || T.CanBegin(*p) ||
           (*p == FSeparator && T.HasTailTrans(T.Start()));
}

// Where the search goes on once the runs before From outgrew their budget:
// the leftmost start at or after From (for a start by the line-head rule,
// the line feed before it, where the Scan loop tries it), the terminator
// when there is none, or From itself when the reverse automaton cannot
// answer.
const TMatchRunner::Byte* TMatchRunner::Resume(TReverseRules Rules, const Byte* From,
                                               Restarts& R) const noexcept
{
    R.Asked = true;
    const Byte* end = From + std::strlen(AsChars(From));
    R.Read += static_cast<std::uint64_t>(end - From);
    TMatchReverse::Start start;
    if (!FReverse->Leftmost(Rules, From, end, FSeparator, Rules == TReverseRules::Prim && FHasLHead,
                            start, R.Read))
        return From;
    if (start.At == nullptr) return end;
    return start.LineHead ? start.At - 1 : start.At;
}

void TMatchRunner::ScanBytes(const Byte* text, const Byte*& ms, const Byte*& me,
                             Restarts& R) const noexcept
{
    const TMatchTables& T = *FTables;
    ms = me = nullptr;
    const Byte* p = text;
    while (*p != 0) {
        bool ran = false;
        if (PrimMayMatchAt(p)) {
            ran = true;
            if (const Byte* e = PrimBytes(p, T.Start(), R.Read)) {
                ms = p;
                me = e;
                return;
            }
        }
        if (*p == 10 && FHasLHead) {
            ran = true;
            if (const Byte* e = HeadBytes(p + 1, T.Start(), R.Read)) {
                ms = p + 1;
                me = e;
                return;
            }
        }
        StepChar(p);
        if (ran && R.Due(p, FBudget)) p = Resume(TReverseRules::Prim, p, R);
    }
    if (FHasLTail && T.HasTailTrans(T.Start())) ms = me = p;
}

const TMatchRunner::Byte* TMatchRunner::StdRun(const Byte* p, const Byte*& ms,
                                               const Byte*& me) const noexcept
{
    const TMatchTables& T = *FTables;
    State s = T.Start();
    const Byte* q = p;
    for (;;) {
        if (T.Accepted(s)) {
            ms = p;
            me = q;
        }
        if (*q == 0) break;
        s = T.Next(s, ReadDBCSChar(q));
        if (s < 0) break;
    }
    return q;
}

bool TMatchRunner::StdStep(const Byte*& p, bool startAccepts, Restarts& r, const Byte*& ms,
                           const Byte*& me) const noexcept
{
    const TMatchTables& T = *FTables;
    if (!startAccepts && !T.CanBegin(*p)) {
        StepChar(p);
        return false;
    }
    // A run whose first character leads nowhere reads just that one: taken
    // here, without the run's call.
    const Byte* q = p;
    if (startAccepts || T.Next(T.Start(), ReadDBCSChar(q)) >= 0) q = StdRun(p, ms, me);
    r.Read += static_cast<std::uint64_t>(q - p);
    if (ms != nullptr) return true;
    StepChar(p);
    if (r.Due(p, FBudget)) p = Resume(TReverseRules::Std, p, r);
    return false;
}

void TMatchRunner::StdRunsBytes(const Byte* text, const Byte*& ms, const Byte*& me) const noexcept
{
    const TMatchTables& T = *FTables;
    ms = me = nullptr;
    const bool startAccepts = T.Accepted(T.Start());
    if (*text == 0) {
        if (startAccepts) ms = me = text;
        return;
    }
    Restarts r(text, FWork, FReverse == nullptr);
    for (const Byte* p = text; *p != 0;)
        if (StdStep(p, startAccepts, r, ms, me)) return;
}

void TMatchRunner::StdNearFactor(const char* Text, std::size_t Length, const unsigned char* Hit,
                                 const char*& MatchStart, const char*& MatchEnd) const noexcept
{
    // A pattern with a factor has no empty match (every match holds a
    // needle, and no needle is empty), so its start state never accepts and
    // the windows' runs need not try the empty match at every position.
    assert(!FTables->Accepted(FTables->Start()));
    if (FFactor->Lead() == TMatchFactor::Unbounded) {
        StdAfterFactor(Text, true, MatchStart, MatchEnd);
        return;
    }
    OverBytes(Text, MatchStart, MatchEnd, [&](const Byte* t, const Byte*& ms, const Byte*& me) {
        StdNearFactorBytes(t, Length, Hit, ms, me);
    });
}

// The places found ascend (none past the text's first zero byte), and so
// do the start positions tried: p only moves on, and is always a character
// boundary (it jumps to the last boundary before a window with the
// backward measure of the lead-range bytes, which no zero byte interrupts
// there); each start position within the lead before a place found is
// tried. The match's leftmost start lies so before the place of the needle
// inside the match, and every position tried before it finds nothing, as
// in StdRunsBytes.
void TMatchRunner::StdNearFactorBytes(const Byte* text, std::size_t n, const Byte* hit,
                                      const Byte*& ms, const Byte*& me) const noexcept
{
    ms = me = nullptr;
    const std::size_t lead = FFactor->Lead();
    Restarts r(text, FWork, FReverse == nullptr);
    const Byte* p = text;
    // The next place is looked for from p: every start position before it
    // was tried or lies in no window (p passed the last place found, or the
    // reverse automaton put it at the leftmost match or the text's end).
    for (; hit != nullptr; hit = FFactor->FindPadded(text, n, static_cast<std::size_t>(p - text))) {
        const Byte* from = hit - std::min(lead, static_cast<std::size_t>(hit - text));
        if (p < from) p = DBCSBoundaryAtOrBefore(p, from);
        while (p <= hit)
            if (StdStep(p, false, r, ms, me)) return;
    }
}
