// Test-only plain subset construction; see naive_dfa.h.
#include "naive_dfa.h"

#include <list>
#include <vector>

#include "structure_dump.h"

namespace {

// To is an index into States rather than a pointer, so it stays good when the vector grows.
struct Trans {
    REChar Begin;
    REChar End;
    std::size_t To;
};

struct State {
    std::vector<std::uint8_t> Bits;  // StateMax div 8 + 1 bytes
    bool Visited = false;
    bool Accepted = false;
    std::list<Trans> List;  // front insertion, as the linked list
};

// A transition still being worked out: its target is a set of NFA states, which FindOrAdd later
// turns into an index.
struct Move {
    REChar Begin;
    REChar End;
    std::vector<std::uint8_t> Bits;
};

// Each DFA state is a set of NFA states. Run closes the set of the entry state, then takes
// unvisited states by number, works out where their ranges lead and appends each new set to
// States, until none is left unvisited.
class Naive {
public:
    explicit Naive(const TRE_NFA& NFA) : N(NFA), Count(static_cast<int>(NFA.StateList().size())) {}

    std::string Run()
    {
        std::vector<std::uint8_t> start = NewSet();
        Include(start, N.EntryState());
        Closure(start);
        FindOrAdd(start);
        for (std::size_t q = FetchUnvisited(); q < States.size(); q = FetchUnvisited()) {
            States[q].Visited = true;
            // The moves are a list of their own, and States[q] is looked up anew for each one:
            // FindOrAdd may grow States, and a reference kept across that call would dangle.
            std::list<Move> moves = ComputeMoves(States[q]);
            for (Move& m : moves) {
                Closure(m.Bits);
                const std::size_t to = FindOrAdd(m.Bits);
                // The moves run from the range met last to the one met first, so front insertion
                // puts List back in the order met, while new state numbers go to the last-met
                // range first.
                States[q].List.push_front({m.Begin, m.End, to});
            }
        }
        return Dump();
    }

private:
    std::vector<std::uint8_t> NewSet() const
    {
        // Room for bits 0 to Count - 1, with a spare byte when Count is a multiple of 8. The sets
        // are equally long, so == compares them member by member.
        return std::vector<std::uint8_t>(static_cast<std::size_t>(Count / 8 + 1));
    }
    static bool Has(const std::vector<std::uint8_t>& s, int i)
    {
        // NFA state 10, for example, is bit 2 of byte 1.
        return (s[static_cast<std::size_t>(i / 8)] >> (i % 8)) & 1;
    }
    static void Include(std::vector<std::uint8_t>& s, int i)
    {
        s[static_cast<std::size_t>(i / 8)] |= static_cast<std::uint8_t>(1 << (i % 8));
    }

    void AddClosure(std::vector<std::uint8_t>& s, int i)
    {
        // Marked before its transitions are followed, so that a loop of empty transitions ends at
        // the Has test below.
        Include(s, i);
        for (const TRE_NFATrans* t = N.StateList()[static_cast<std::size_t>(i)]; t != nullptr;
             t = t->Next) {
            if (t->CharBegin == RE_EmptyLabel && !Has(s, t->TransTo)) AddClosure(s, t->TransTo);
        }
    }
    void Closure(std::vector<std::uint8_t>& s)
    {
        // AddClosure does not follow a target already in the set, so each member has to be started
        // from here. Going over one twice changes nothing.
        for (int i = 0; i < Count; ++i) {
            if (Has(s, i)) AddClosure(s, i);
        }
    }
    std::size_t FindOrAdd(const std::vector<std::uint8_t>& s)
    {
        // Giving an equal set its old index is what lets Run end, as there are only finitely many
        // sets.
        for (std::size_t k = 0; k < States.size(); ++k) {
            if (States[k].Bits == s) return k;
        }
        State st;
        st.Bits = s;
        st.Accepted = Has(s, N.ExitState());
        States.push_back(std::move(st));
        return States.size() - 1;
    }
    // The first unvisited state's index, or States.size() when none is left.
    std::size_t FetchUnvisited() const
    {
        std::size_t k = 0;
        while (k < States.size() && States[k].Visited) ++k;
        return k;
    }
    std::list<Move> ComputeMoves(const State& q) const
    {
        std::list<Move> moves;
        for (int i = 0; i < Count; ++i) {
            if (!Has(q.Bits, i)) continue;
            for (const TRE_NFATrans* t = N.StateList()[static_cast<std::size_t>(i)]; t != nullptr;
                 t = t->Next) {
                if (t->CharBegin == RE_EmptyLabel) continue;
                bool found = false;
                for (Move& m : moves) {
                    // Only ranges equal at both ends share a target set; a-z and c-c would stay
                    // two moves.
                    if (m.Begin == t->CharBegin && m.End == t->CharEnd) {
                        Include(m.Bits, t->TransTo);
                        found = true;
                        break;
                    }
                }
                if (!found) {
                    moves.push_front({t->CharBegin, t->CharEnd, NewSet()});
                    Include(moves.front().Bits, t->TransTo);
                }
            }
        }
        return moves;
    }
    // Merge sort: cut after ceil(n/2), merge taking from the first on ties.
    static std::vector<Trans> Sort(const std::vector<Trans>& v)
    {
        if (v.size() < 2) return v;
        // Three items are cut into two and one.
        const std::size_t half = (v.size() + 1) / 2;
        std::vector<Trans> a = Sort({v.begin(), v.begin() + static_cast<std::ptrdiff_t>(half)});
        std::vector<Trans> b = Sort({v.begin() + static_cast<std::ptrdiff_t>(half), v.end()});
        std::vector<Trans> out;
        std::size_t i = 0;
        std::size_t j = 0;
        // Only a strictly smaller Begin lets the second half go first, so transitions with equal
        // Begin keep their order from List.
        while (i < a.size() && j < b.size())
            out.push_back(b[j].Begin < a[i].Begin ? b[j++] : a[i++]);
        out.insert(out.end(), a.begin() + static_cast<std::ptrdiff_t>(i), a.end());
        out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(j), b.end());
        return out;
    }
    std::string Dump() const
    {
        std::string out;
        for (std::size_t k = 0; k < States.size(); ++k) {
            out += (k == 0 ? "S" : "; S") + std::to_string(k) + (States[k].Accepted ? "*" : "");
            // Sorts a copy; List itself stays as inserted.
            for (const Trans& t : Sort({States[k].List.begin(), States[k].List.end()})) {
                out += " " + DumpRange(t.Begin, t.End) + "->S" + std::to_string(t.To);
            }
        }
        return out;
    }

    // Held by reference, so the NFA must outlive this object.
    const TRE_NFA& N;
    int Count;
    std::vector<State> States;
};

}  // namespace

std::string NaiveDFADump(const TRE_NFA& NFA)
{
    return Naive(NFA).Run();
}
