// Deriving the required factor from the parse tree.
//
// The tree's top-level concatenation is cut into its elements (groups are
// no nodes of their own, so a group's concatenation is part of it). For each
// element, the fixed strings it matches are worked out where they are few:
// a leaf of a few codes, unions and concatenations of such, the empty
// string; a closure, an anchor or anything deeper or larger than the bounds
// below is unknown. Unknown elements are skipped: the others stay required
// whatever they match.
#include "regexp/required_factor.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/mbcs.h"
#include "regexp/parser.h"

namespace {

using Codes = std::u16string;
using Strings = std::vector<Codes>;  // the strings an element matches

// An element's set of strings is worked out while it has at most this many
// members of at most MaxCodes codes each (concatenations within an element
// multiply the counts), within MaxDepth levels of the tree and MaxVisits
// nodes in all; past any bound it is unknown, which is always safe.
constexpr std::size_t MaxStrings = 16;
constexpr std::size_t MaxCodes = 16;
constexpr int MaxDepth = 48;
constexpr int MaxVisits = 4096;

// A code that a text can hold as bytes without a zero among them.
bool Spellable(REChar c)
{
    return c != 0 && c <= RE_MaxTextCode && (c < 0x100 || (c & 0xFF) != 0);
}

// Appends the strings a node matches to Out, while they stay within the
// bounds; false when they do not (Out then holds a part of them). Unions
// append in place; only a concatenation inside an element makes sets of its
// own, to multiply.
class SetMaker {
public:
    bool Of(const TRE_Node* n, int depth, Strings& Out)
    {
        if (n == nullptr || depth > MaxDepth || ++FVisits > MaxVisits) return false;
        switch (n->Op) {
            case reop_Empty:
                Out.emplace_back();
                return true;
            case reop_Char:
                return Leaf(n->CharBegin, n->CharEnd, Out);
            case reop_Union:
                return Of(n->Left, depth + 1, Out) && Of(n->Right, depth + 1, Out) &&
                       Out.size() <= MaxStrings;
            case reop_Concat:
                return Concat(n, depth, Out);
            default:  // anchors and closures
                return false;
        }
    }

private:
    static bool Leaf(REChar from, REChar to, Strings& Out)
    {
        if (to < from || Out.size() + (to - from) >= MaxStrings) return false;
        for (std::uint32_t c = from; c <= to; ++c) {
            if (!Spellable(static_cast<REChar>(c))) return false;
            Out.emplace_back(1, static_cast<char16_t>(c));
        }
        return true;
    }
    bool Concat(const TRE_Node* n, int depth, Strings& Out)
    {
        Strings l, r;
        if (!Of(n->Left, depth + 1, l) || !Of(n->Right, depth + 1, r) ||
            Out.size() + l.size() * r.size() > MaxStrings)
            return false;
        for (const Codes& a : l)
            for (const Codes& b : r) {
                if (a.size() + b.size() > MaxCodes) return false;
                Out.push_back(a + b);
            }
        return true;
    }

    int FVisits = 0;
};

// The elements of the top-level concatenation, left to right (an explicit
// stack: a long pattern's concatenation is as deep as it is long).
std::vector<const TRE_Node*> Elements(const TRE_Node* Head)
{
    std::vector<const TRE_Node*> out, stack{Head};
    while (!stack.empty()) {
        const TRE_Node* n = stack.back();
        stack.pop_back();
        if (n != nullptr && n->Op == reop_Concat) {
            stack.push_back(n->Right);
            stack.push_back(n->Left);
        } else {
            out.push_back(n);
        }
    }
    return out;
}

// The bytes of a string of codes, and where each character begins (made
// again in the same object, so that its memory is reused).
struct Spelling {
    std::string Bytes;
    std::vector<char> Starts;  // per byte: 1 where a character begins

    const Spelling& Of(const Codes& c)
    {
        Bytes.clear();
        Starts.clear();
        for (char16_t ch : c) {
            Starts.push_back(1);
            if (ch >= 0x100) {
                Bytes.push_back(static_cast<char>(ch >> 8));
                Starts.push_back(0);
            }
            Bytes.push_back(static_cast<char>(ch & 0xFF));
        }
        return *this;
    }
};

// How often a byte stands at a given place of Japanese text, roughly: the
// lead bytes of kana and symbols (0x81-0x83) nearly everywhere, the other
// lead-range bytes (kanji), lower-case letters, digits and the space often,
// the rest seldom. Only the order matters.
constexpr double Seldom = 0.03;
double Frequency(unsigned char b)
{
    if (b >= 0x81 && b <= 0x83) return 0.5;
    if (IsDBCSLeadByte(b) || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == ' ')
        return 0.1;
    return Seldom;
}

// The same for byte j of a spelling: a character's second byte is spread
// over 188 values whatever they look like alone (the 0x81 of «ａ» is no
// symbol's lead), so each of them is seldom.
double ByteOdds(const Spelling& s, std::size_t j)
{
    return s.Starts[j] ? Frequency(static_cast<unsigned char>(s.Bytes[j])) : Seldom;
}

// How often the pair of bytes at i (or the single byte of a one-byte
// needle) stands at a place. The two bytes of one character go together
// more often than two characters do, so such a pair counts double.
double PairOdds(const Spelling& s, std::size_t i)
{
    double odds = ByteOdds(s, i);
    if (i + 1 < s.Bytes.size()) odds *= ByteOdds(s, i + 1) * (s.Starts[i + 1] ? 1 : 2);
    return odds;
}

// A pair this common (two kana lead bytes, or one alone) stands nearly
// everywhere: a pass for it would refuse nothing.
constexpr double Everywhere = 0.25;

// The place of the rarest pair of adjacent bytes of a spelling (not empty).
std::size_t RarestPair(const Spelling& s)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i + 1 < s.Bytes.size(); ++i)
        if (PairOdds(s, i) < PairOdds(s, best)) best = i;
    return best;
}

// How likely a place of a text holds a rarest pair of one of the strings;
// none when one of them is empty or holds only pairs that are everywhere.
std::optional<double> OddsOf(const Strings& strings, Spelling& scratch)
{
    double odds = 0;
    for (const Codes& c : strings) {
        if (c.empty()) return std::nullopt;
        const Spelling& s = scratch.Of(c);
        const double o = PairOdds(s, RarestPair(s));
        if (o >= Everywhere) return std::nullopt;
        odds += o;
    }
    return odds;
}

// What a string's odds within a longer one depend on: its rarest pair of
// two bytes (Inner, 1 for none), its first and last byte alone (the odds a
// pair across its ends takes from them), and its own odds (OddsOf's).
struct Ends {
    bool Empty = true;
    double Inner = 1, First = 1, Last = 1, Own = 1;

    static Ends Of(const Codes& c, Spelling& scratch)
    {
        Ends e;
        if (c.empty()) return e;
        const Spelling& s = scratch.Of(c);
        const std::size_t n = s.Bytes.size();
        e.Empty = false;
        for (std::size_t i = 0; i + 1 < n; ++i) e.Inner = std::min(e.Inner, PairOdds(s, i));
        e.First = ByteOdds(s, 0);
        e.Last = ByteOdds(s, n - 1);
        e.Own = PairOdds(s, RarestPair(s));
        return e;
    }
    // The odds of the concatenation a b, as OddsOf reckons them: its rarest
    // pair lies in a, across the two (b begins a character), or in b.
    static double Joined(const Ends& a, const Ends& b)
    {
        if (a.Empty || b.Empty) return a.Empty ? b.Own : a.Own;
        return std::min({a.Inner, a.Last * b.First, b.Inner});
    }
};

// OddsOf for the strings a b (every a followed by every b), without making
// them: none where one of them is empty or holds only pairs that are
// everywhere.
std::optional<double> JoinedOddsOf(const std::vector<Ends>& A, const std::vector<Ends>& B)
{
    double odds = 0;
    for (const Ends& a : A)
        for (const Ends& b : B) {
            if (a.Empty && b.Empty) return std::nullopt;
            const double o = Ends::Joined(a, b);
            if (o >= Everywhere) return std::nullopt;
            odds += o;
        }
    return odds;
}

// The most bytes one of the strings spells.
std::size_t LongestSpelling(const Strings& strings)
{
    std::size_t most = 0;
    for (const Codes& c : strings) {
        std::size_t bytes = 0;
        for (char16_t ch : c) bytes += ch >= 0x100 ? 2 : 1;
        most = std::max(most, bytes);
    }
    return most;
}

// The needle of a string: its bytes around the rarest pair, cut to
// MaxNeedleBytes; Before is the most bytes a match holds before the string,
// and the needle's Lead adds the bytes of the string before its pair.
TRequiredFactor::Needle MakeNeedle(const Codes& c, std::size_t Before)
{
    Spelling s;
    s.Of(c);
    std::size_t best = RarestPair(s);
    std::string bytes = s.Bytes;
    const std::size_t n = TRequiredFactor::MaxNeedleBytes;
    if (bytes.size() > n) {
        const std::size_t from = std::min(best - std::min(best, n / 2), bytes.size() - n);
        bytes = bytes.substr(from, n);
        best -= from;
        Before =
            Before > TRequiredFactor::Unbounded - from ? TRequiredFactor::Unbounded : Before + from;
    }
    const std::size_t lead =
        Before > TRequiredFactor::Unbounded - best ? TRequiredFactor::Unbounded : Before + best;
    return TRequiredFactor::Needle{std::move(bytes), best, lead};
}

}  // namespace

std::vector<TRequiredFactor::Needle> TRequiredFactor::Derive(const TRE_Node* Head)
{
    Strings best;
    double bestOdds = 0;
    std::size_t bestBefore = 0;  // the most bytes a match holds before it
    Spelling scratch;
    auto better = [&](const std::optional<double>& odds) {
        return odds && (best.empty() || *odds < bestOdds);
    };
    auto consider = [&](const Strings& s, std::size_t before) {
        const std::optional<double> odds = OddsOf(s, scratch);
        if (better(odds)) {
            best = s;
            bestOdds = *odds;
            bestBefore = before;
        }
    };
    SetMaker sets;
    Codes run;  // the literal run so far
    // The most bytes the elements so far match (Unbounded past an unknown
    // one), and the same where the run began.
    std::size_t before = 0, runBefore = 0;
    // The element before, where it is a set of several strings, its
    // strings' ends, and the most bytes before it.
    Strings last;
    std::vector<Ends> lastEnds, ends;
    std::size_t lastBefore = 0;
    Strings s;
    for (const TRE_Node* e : Elements(Head)) {
        s.clear();
        const bool known = sets.Of(e, 0, s);
        if (known) {
            std::sort(s.begin(), s.end());
            s.erase(std::unique(s.begin(), s.end()), s.end());
        }
        const std::size_t after =
            !known || before == Unbounded ? Unbounded : before + LongestSpelling(s);
        if (known && s.size() == 1) {
            if (run.empty()) runBefore = before;
            run += s.front();  // the empty string leaves the run as it is
            before = after;
            last.clear();  // a literal between two sets: no pair of them
            continue;
        }
        if (!run.empty()) consider({run}, runBefore);
        run.clear();
        if (known && s.size() <= MaxAlternatives)
            consider(s, before);  // none where the empty string is among them
        // With the element before it, when both are sets of a few strings
        // (their strings made only when they are the best so far).
        ends.clear();
        if (known && s.size() > 1 && s.size() <= MaxNeedles)
            for (const Codes& c : s) ends.push_back(Ends::Of(c, scratch));
        if (!ends.empty() && !last.empty() && last.size() * s.size() <= MaxNeedles) {
            if (const std::optional<double> odds = JoinedOddsOf(lastEnds, ends); better(odds)) {
                best.clear();
                for (const Codes& a : last)
                    for (const Codes& b : s) best.push_back(a + b);
                bestOdds = *odds;
                bestBefore = lastBefore;
            }
        }
        if (ends.empty()) {
            last.clear();
        } else {
            last = s;
            std::swap(lastEnds, ends);
        }
        lastBefore = before;
        before = after;
    }
    if (!run.empty()) consider({run}, runBefore);
    std::vector<Needle> needles;
    for (const Codes& c : best) needles.push_back(MakeNeedle(c, bestBefore));
    return needles;
}
