// Deriving the required factor from the parse tree, and looking for it.
//
// The tree's top-level concatenation is cut into its elements (groups are
// no nodes of their own, so a group's concatenation is part of it). For each
// element, the fixed strings it matches are worked out where they are few:
// a leaf of a few codes, unions and concatenations of such, the empty
// string; a closure, an anchor or anything deeper or larger than the bounds
// below is unknown. Unknown elements are skipped: the others stay required
// whatever they match.
#include "regexp/match_factor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "platform/mbcs.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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
TMatchFactor::Needle MakeNeedle(const Codes& c, std::size_t Before)
{
    Spelling s;
    s.Of(c);
    std::size_t best = RarestPair(s);
    std::string bytes = s.Bytes;
    const std::size_t n = TMatchFactor::MaxNeedleBytes;
    if (bytes.size() > n) {
        const std::size_t from = std::min(best - std::min(best, n / 2), bytes.size() - n);
        bytes = bytes.substr(from, n);
        best -= from;
        Before = Before > TMatchFactor::Unbounded - from ? TMatchFactor::Unbounded : Before + from;
    }
    const std::size_t lead =
        Before > TMatchFactor::Unbounded - best ? TMatchFactor::Unbounded : Before + best;
    return TMatchFactor::Needle{std::move(bytes), best, lead};
}

}  // namespace

std::unique_ptr<TMatchFactor> TMatchFactor::Derive(const TRE_Node* Head)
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
    if (best.empty()) return nullptr;
    std::vector<Needle> needles;
    for (const Codes& c : best) needles.push_back(MakeNeedle(c, bestBefore));
    return std::unique_ptr<TMatchFactor>(new TMatchFactor(std::move(needles)));
}

TMatchFactor::TMatchFactor(std::vector<Needle> Needles) : FNeedles(std::move(Needles))
{
    Group();
    for (std::size_t j = 0; j < FNeedles.size(); ++j) FLead = std::max(FLead, FNeedles[j].Lead);
    for (std::size_t g = 0; g < MaxGroups; ++g)
        for (std::uint8_t j : FGroups[g]) AddPair(FNeedles[j], static_cast<std::uint8_t>(1u << g));
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("ssse3"))
        FSteps = __builtin_cpu_supports("avx2") ? TSteps::Wide : TSteps::Shuffle;
#endif
}

namespace {

// The byte pairs a group's bit lets through in the 16-place steps: every
// first byte whose halves are among its first bytes' halves, with every
// such second byte (a one-byte needle's second byte is any). Halves[t]
// holds the halves of nibble table t (FirstLow .. SecondHigh) as bits.
struct PairSet {
    std::array<std::uint16_t, 4> Halves{};

    static PairSet Of(const TMatchFactor::Needle& k)
    {
        PairSet s;
        const auto first = static_cast<unsigned char>(k.Bytes[k.AnchorAt]);
        s.Halves[0] = static_cast<std::uint16_t>(1u << (first & 0x0F));
        s.Halves[1] = static_cast<std::uint16_t>(1u << (first >> 4));
        if (k.AnchorAt + 1 < k.Bytes.size()) {
            const auto second = static_cast<unsigned char>(k.Bytes[k.AnchorAt + 1]);
            s.Halves[2] = static_cast<std::uint16_t>(1u << (second & 0x0F));
            s.Halves[3] = static_cast<std::uint16_t>(1u << (second >> 4));
        } else {
            s.Halves[2] = s.Halves[3] = 0xFFFF;
        }
        return s;
    }
    bool operator==(const PairSet&) const = default;
    PairSet With(const PairSet& o) const
    {
        PairSet s;
        for (std::size_t t = 0; t < Halves.size(); ++t)
            s.Halves[t] = static_cast<std::uint16_t>(Halves[t] | o.Halves[t]);
        return s;
    }
    int Area() const
    {
        int area = 1;
        for (std::uint16_t h : Halves) area *= std::popcount(h);
        return area;
    }
};

}  // namespace

// Needle k's pair into the tables of the group whose bit is Bit: its exact
// bytes, and its halves as the group's pair set has them.
void TMatchFactor::AddPair(const Needle& k, std::uint8_t Bit)
{
    FFirstOf[static_cast<std::uint8_t>(k.Bytes[k.AnchorAt])] |= Bit;
    if (k.AnchorAt + 1 < k.Bytes.size()) {
        FSecondOf[static_cast<std::uint8_t>(k.Bytes[k.AnchorAt + 1])] |= Bit;
    } else {  // a one-byte needle: any second byte, the terminator too
        for (std::uint8_t& b : FSecondOf) b |= Bit;
    }
    const PairSet set = PairSet::Of(k);
    static_assert(FirstLow == 0 && FirstHigh == 1 && SecondLow == 2 && SecondHigh == 3);
    for (std::size_t t = 0; t < set.Halves.size(); ++t)
        for (std::size_t h = 0; h < 16; ++h)
            if ((set.Halves[t] >> h & 1) != 0) FNibbles[t][h] |= Bit;
}

// One group per needle where they fit; else first one per pair of bytes
// (needles with the same pair share it), and then, again and again, the two
// groups whose bits together let through the fewest pairs more than apart
// are made one.
void TMatchFactor::Group()
{
    std::vector<PairSet> sets;
    std::vector<std::vector<std::uint8_t>> groups;
    for (std::size_t j = 0; j < FNeedles.size(); ++j) {
        const PairSet set = PairSet::Of(FNeedles[j]);
        const auto same = std::find(sets.begin(), sets.end(), set);
        if (FNeedles.size() > MaxGroups && same != sets.end()) {
            groups[static_cast<std::size_t>(same - sets.begin())].push_back(
                static_cast<std::uint8_t>(j));
            continue;
        }
        sets.push_back(set);
        groups.push_back({static_cast<std::uint8_t>(j)});
    }
    while (groups.size() > MaxGroups) {
        std::size_t bi = 0, bj = 1;
        int bestCost = std::numeric_limits<int>::max();
        for (std::size_t i = 0; i < groups.size(); ++i)
            for (std::size_t j = i + 1; j < groups.size(); ++j) {
                const int cost = sets[i].With(sets[j]).Area() - sets[i].Area() - sets[j].Area();
                if (cost < bestCost) {
                    bi = i, bj = j;
                    bestCost = cost;
                }
            }
        sets[bi] = sets[bi].With(sets[bj]);
        groups[bi].insert(groups[bi].end(), groups[bj].begin(), groups[bj].end());
        sets.erase(sets.begin() + static_cast<std::ptrdiff_t>(bj));
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    for (std::size_t g = 0; g < groups.size(); ++g) FGroups[g] = std::move(groups[g]);
}

namespace {

// Whether the bytes at p are Needle's (a few bytes, most often unequal at
// once: compared here rather than with a call).
inline bool Holds(const unsigned char* p, const std::string& Needle) noexcept
{
    for (std::size_t i = 0; i < Needle.size(); ++i)
        if (p[i] != static_cast<unsigned char>(Needle[i])) return false;
    return true;
}

}  // namespace

// Whether a needle whose pair starts at x lies around x, within the text's
// n bytes: only the needles whose pair x holds are compared.
bool TMatchFactor::NeedleAt(const unsigned char* Text, std::size_t n,
                            const unsigned char* x) const noexcept
{
    const auto at = static_cast<std::size_t>(x - Text);
    for (unsigned m = PairsAt(x); m != 0; m &= m - 1)
        for (std::uint8_t j : FGroups[static_cast<std::size_t>(__builtin_ctz(m))]) {
            const Needle& k = FNeedles[j];
            if (at >= k.AnchorAt && at - k.AnchorAt + k.Bytes.size() <= n &&
                Holds(x - k.AnchorAt, k.Bytes))
                return true;
        }
    return false;
}

#if defined(__x86_64__) || defined(__i386__)
namespace {

// The four nibble tables in registers, and the tests of 16 places with
// them: per place, the groups whose pairs' first byte has the place's
// byte's halves and whose second byte has the next byte's, as bits (p[0]
// .. p[16] are read).
struct TNibbleRegs {
    __m128i FirstLow, FirstHigh, SecondLow, SecondHigh;
};

__attribute__((target("ssse3"))) inline TNibbleRegs NibbleRegs(
    const std::uint8_t (&t)[4][16]) noexcept
{
    const auto row = [&t](int r) { return _mm_load_si128(reinterpret_cast<const __m128i*>(t[r])); };
    return {row(0), row(1), row(2), row(3)};
}

// Per byte of x, the groups whose byte there has x's low half (by Low)
// and x's high half (by High).
__attribute__((target("ssse3"))) inline __m128i Lookup(__m128i Low, __m128i High,
                                                       __m128i x) noexcept
{
    const __m128i nibble = _mm_set1_epi8(0x0F);
    return _mm_and_si128(_mm_shuffle_epi8(Low, _mm_and_si128(x, nibble)),
                         _mm_shuffle_epi8(High, _mm_and_si128(_mm_srli_epi16(x, 4), nibble)));
}

__attribute__((target("ssse3"))) inline unsigned PlacesIn(const TNibbleRegs& t,
                                                          const unsigned char* p) noexcept
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i hit =
        _mm_and_si128(Lookup(t.FirstLow, t.FirstHigh, v), Lookup(t.SecondLow, t.SecondHigh, w));
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(hit, _mm_setzero_si128()))) &
           0xFFFFu;
}

// The zero bytes among the 16 from p, as bits.
__attribute__((target("ssse3"))) inline unsigned ZerosIn(const unsigned char* p) noexcept
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
}

// PlacesIn and ZerosIn for 32 places in AVX2's registers, each 128-bit
// half of a table the same.
struct TWideNibbleRegs {
    __m256i FirstLow, FirstHigh, SecondLow, SecondHigh;
};

__attribute__((target("avx2"))) inline TWideNibbleRegs WideNibbleRegs(const TNibbleRegs& t) noexcept
{
    return {_mm256_broadcastsi128_si256(t.FirstLow), _mm256_broadcastsi128_si256(t.FirstHigh),
            _mm256_broadcastsi128_si256(t.SecondLow), _mm256_broadcastsi128_si256(t.SecondHigh)};
}

__attribute__((target("avx2"))) inline __m256i WideLookup(__m256i Low, __m256i High,
                                                          __m256i x) noexcept
{
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    return _mm256_and_si256(
        _mm256_shuffle_epi8(Low, _mm256_and_si256(x, nibble)),
        _mm256_shuffle_epi8(High, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
}

__attribute__((target("avx2"))) inline unsigned WidePlacesIn(const TWideNibbleRegs& t,
                                                             const unsigned char* p) noexcept
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i hit = _mm256_and_si256(WideLookup(t.FirstLow, t.FirstHigh, v),
                                         WideLookup(t.SecondLow, t.SecondHigh, w));
    return ~static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(hit, _mm256_setzero_si256())));
}

__attribute__((target("avx2"))) inline unsigned WideZerosIn(const unsigned char* p) noexcept
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
}

// The places of m before the first zero byte that z names (all, without
// one).
inline unsigned BeforeZero(unsigned m, unsigned z) noexcept
{
    return z == 0 ? m : m & ((z & (0u - z)) - 1);
}

}  // namespace

// The first of the places from Text + At that the bits of Places name at
// which a needle lies, or null (out of line: the steps keep their tables in
// registers).
__attribute__((noinline)) const unsigned char* TMatchFactor::NeedleAmong(
    const unsigned char* Text, std::size_t n, std::size_t At, unsigned Places) const noexcept
{
    for (; Places != 0; Places &= Places - 1) {
        const unsigned char* x = Text + At + static_cast<std::size_t>(__builtin_ctz(Places));
        if (NeedleAt(Text, n, x)) return x;
    }
    return nullptr;
}

// The 16-place steps over an unpadded text, each place found compared in
// full; i gets the first place not yet seen (the text's end, unless it is
// shorter than 16 bytes).
__attribute__((target("ssse3"))) bool TMatchFactor::FoundBySteps(const unsigned char* Text,
                                                                 std::size_t n,
                                                                 std::size_t& i) const noexcept
{
    const TNibbleRegs t = NibbleRegs(FNibbles);
    for (; i + 16 <= n; i += 16)
        if (const unsigned m = PlacesIn(t, Text + i);
            m != 0 && NeedleAmong(Text, n, i, m) != nullptr)
            return true;
    if (i < n && n >= 16) {
        // The last 16 places again, less those already seen.
        const std::size_t from = n - 16;
        const std::size_t seen = i - from;
        i = n;
        if (const unsigned m = PlacesIn(t, Text + from) >> seen << seen; m != 0)
            return NeedleAmong(Text, n, from, m) != nullptr;
    }
    return false;
}

// The end of a padded text's search at the step from place i, whose places
// are m and whose zero bytes are z, the places at or past n left out: true,
// with x the needle found there, or null where a zero byte ends the text
// before one.
inline bool TMatchFactor::StepEnds(const unsigned char* Text, std::size_t n, std::size_t i,
                                   unsigned m, unsigned z, const unsigned char*& x) const noexcept
{
    if (n - i < 32) m &= (1u << (n - i)) - 1;
    if ((m | z) == 0) return false;
    x = NeedleAmong(Text, n, i, BeforeZero(m, z));
    return x != nullptr || z != 0;
}

// The same steps over a padded text from place i on, up to its first zero
// byte: the last step's places at or past n are masked off, so that nothing
// is compared there (the bytes past the text are read only as the pairs'
// second bytes and the masked places' bytes).
__attribute__((target("ssse3"))) const unsigned char* TMatchFactor::FindByShuffle(
    const unsigned char* Text, std::size_t n, std::size_t i) const noexcept
{
    const TNibbleRegs t = NibbleRegs(FNibbles);
    const unsigned char* x = nullptr;
    for (; i < n; i += 16)
        if (StepEnds(Text, n, i, PlacesIn(t, Text + i), ZerosIn(Text + i), x)) return x;
    return nullptr;
}

// The same with 32 places a step while more than 16 are left, then one
// 16-place step (so that no load reaches past the padding).
__attribute__((target("avx2"))) const unsigned char* TMatchFactor::FindWide(
    const unsigned char* Text, std::size_t n, std::size_t i) const noexcept
{
    const TNibbleRegs t = NibbleRegs(FNibbles);
    const TWideNibbleRegs wide = WideNibbleRegs(t);
    const unsigned char* x = nullptr;
    for (; i + 16 < n; i += 32)
        if (StepEnds(Text, n, i, WidePlacesIn(wide, Text + i), WideZerosIn(Text + i), x)) return x;
    if (i < n) StepEnds(Text, n, i, PlacesIn(t, Text + i), ZerosIn(Text + i), x);
    return x;
}
#endif

// The places whose bytes begin some needle's pair, 16 at a time where the
// processor has the byte shuffle, each compared in full; the rest (a text
// shorter than 16 bytes, or every place without the shuffle) byte by byte.
// Every load lies within the text and the byte after it.
bool TMatchFactor::MayMatch(const unsigned char* Text, std::size_t n) const noexcept
{
    std::size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (FSteps != TSteps::Bytes && FoundBySteps(Text, n, i)) return true;
#endif
    for (; i < n; ++i)
        if (PairsAt(Text + i) != 0 && NeedleAt(Text, n, Text + i)) return true;
    return false;
}

// One place a step from place i on, up to the first zero byte (the byte
// after the last place is read).
const unsigned char* TMatchFactor::FindBytes(const unsigned char* Text, std::size_t n,
                                             std::size_t i) const noexcept
{
    for (; i < n && Text[i] != 0; ++i)
        if (PairsAt(Text + i) != 0 && NeedleAt(Text, n, Text + i)) return Text + i;
    return nullptr;
}
