/*
 * Matches a text by walking the current DFA one transition at a time from one start character
 * after another, keeping the last accepted end. PlainMatch hands RunRoutines a Plain object that
 * reads the engine's DFA. Std walks without line anchors; Scan and Anchored honour them by feeding
 * the line-head and line-tail codes to the DFA as extra transitions, through Prim and Head. These
 * three give back start and end pointers, both null when nothing matches.
 */
#include "plain_matcher.h"

#include <string>

#include "platform/mbcs.h"

namespace {

using DState = const TRE_DFAState*;

struct Plain {
    const TAWKStr& Re;

    DState Start() const { return Re.CurrentDFA().StartState(); }
    bool IsSeparator(REChar ch) const { return Re.IsLineSeparator(ch); }
    static void Step(const char*& p)
    {
        p += DBCSCharLength(reinterpret_cast<const unsigned char*>(p));
    }

    const char* Prim(const char* text, DState state) const
    {
        if (state == nullptr) return nullptr;
        const char* result = nullptr;
        const char* p = text;
        DState last = nullptr;
        REChar ch = 0;
        do {
            if (state->Accepted) result = p;
            last = state;
            ch = PCharGetREChar(p);
            state = ch == 0 ? nullptr : TMatchCORE::NextDFAState(last, ch);
        } while (state != nullptr);
        // The line tail is tried from the state before the character that stopped the walk. If
        // that was a separator, p is already one past it: for "ab" and a separator, p is 3 and the
        // match ends at 2.
        if ((IsSeparator(ch) || ch == 0) &&
            TMatchCORE::NextDFAState(last, Re.LineTailCode()) != nullptr)
            result = ch == 0 ? p : p - 1;
        return result;
    }

    const char* Head(const char* text, DState state) const
    {
        if (!Re.CurrentDFA().HasLHead()) return Prim(text, state);
        const char* e1 = Prim(text, TMatchCORE::NextDFAState(state, Re.LineHeadCode()));
        if (e1 == nullptr) return nullptr;
        const char* e2 = Prim(text, state);
        // The walk without the line-head code counts only if it gets at least as far.
        return (e2 != nullptr && e2 >= e1) ? e2 : e1;
    }

    void Std(const char* text, const char*& ms, const char*& me) const
    {
        ms = me = nullptr;
        // The loop below never runs on an empty text, so an empty match is settled here.
        if (*text == 0) {
            if (Start()->Accepted) ms = me = text;
            return;
        }
        for (const char* p = text; *p != 0; Step(p)) {
            DState state = Start();
            const char* q = p;
            do {
                if (state->Accepted) {
                    ms = p;
                    me = q;
                }
                const REChar ch = PCharGetREChar(q);
                state = ch == 0 ? nullptr : TMatchCORE::NextDFAState(state, ch);
            } while (state != nullptr);
            if (ms != nullptr) return;
        }
    }

    void Scan(const char* text, const char*& ms, const char*& me) const
    {
        ms = me = nullptr;
        const char* p = text;
        for (; *p != 0; Step(p)) {
            if (const char* e = Prim(p, Start())) {
                ms = p;
                me = e;
                return;
            }
            // The line head is tried at p + 1 before the next pass tries that place without it.
            if (*p == 10 && Re.CurrentDFA().HasLHead()) {
                if (const char* e = Head(p + 1, Start())) {
                    ms = p + 1;
                    me = e;
                    return;
                }
            }
        }
        // p is at the terminator here, where a pattern that needs only the line tail matches
        // empty.
        if (Re.CurrentDFA().HasLTail() &&
            TMatchCORE::NextDFAState(Start(), Re.LineTailCode()) != nullptr)
            ms = me = p;
    }

    void Anchored(const char* text, const char*& ms, const char*& me) const
    {
        ms = text;
        me = Head(text, Start());
        // Scan sets both pointers anew, so the start set above does not survive a failed Head.
        if (me == nullptr) Scan(text, ms, me);
    }
};

}  // namespace

std::pair<int, int> PlainMatch(const TAWKStr& re, std::string_view text)
{
    return RunRoutines(re, Plain{re}, text);
}
