// Looking for the required factor's needles: the groups of their pairs,
// the nibble tables, and the passes over a text.
#include "regexp/match_factor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// The vector operations of one step's width: SSSE3's 16 places, AVX2's 32.
// Each carries its instruction set's target; the steps below are written
// once over them (a template knows no target of its own), and the passes
// that run them (FindByShuffle, FindWide, FoundBySteps) carry the target and
// take every call into their bodies (flatten), so that the tables stay in
// registers. Vectors go by reference: a vector argument of a function
// without the target would change the calling convention.
struct TLanes16 {
    using V = __m128i;
    static constexpr unsigned Width = 16;
    // A nibble table (16 bytes) in every 16-byte lane.
    __attribute__((target("ssse3"))) static void Table(V& r, const std::uint8_t* t) noexcept
    {
        r = _mm_load_si128(reinterpret_cast<const __m128i*>(t));
    }
    __attribute__((target("ssse3"))) static void Load(V& r, const unsigned char* p) noexcept
    {
        r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    // Per byte of x, Low's entry at its low half and High's at its high half,
    // and-ed.
    __attribute__((target("ssse3"))) static void Lookup(V& r, const V& Low, const V& High,
                                                        const V& x) noexcept
    {
        const __m128i nibble = _mm_set1_epi8(0x0F);
        r = _mm_and_si128(_mm_shuffle_epi8(Low, _mm_and_si128(x, nibble)),
                          _mm_shuffle_epi8(High, _mm_and_si128(_mm_srli_epi16(x, 4), nibble)));
    }
    __attribute__((target("ssse3"))) static void And(V& r, const V& a, const V& b) noexcept
    {
        r = _mm_and_si128(a, b);
    }
    // The zero bytes of x, as bits.
    __attribute__((target("ssse3"))) static unsigned Zeros(const V& x) noexcept
    {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())));
    }
};

struct TLanes32 {
    using V = __m256i;
    static constexpr unsigned Width = 32;
    __attribute__((target("avx2"))) static void Table(V& r, const std::uint8_t* t) noexcept
    {
        r = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t)));
    }
    __attribute__((target("avx2"))) static void Load(V& r, const unsigned char* p) noexcept
    {
        r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    __attribute__((target("avx2"))) static void Lookup(V& r, const V& Low, const V& High,
                                                       const V& x) noexcept
    {
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        r = _mm256_and_si256(
            _mm256_shuffle_epi8(Low, _mm256_and_si256(x, nibble)),
            _mm256_shuffle_epi8(High, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
    }
    __attribute__((target("avx2"))) static void And(V& r, const V& a, const V& b) noexcept
    {
        r = _mm256_and_si256(a, b);
    }
    __attribute__((target("avx2"))) static unsigned Zeros(const V& x) noexcept
    {
        return static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_setzero_si256())));
    }
};

// The four nibble tables in registers, and the tests of one step's places
// with them: per place, the groups whose pairs' first byte has the place's
// byte's halves and whose second byte has the next byte's, as bits (p[0]
// .. p[Width] are read).
template <class L>
struct TNibbleRegs {
    typename L::V FirstLow, FirstHigh, SecondLow, SecondHigh;

    explicit TNibbleRegs(const std::uint8_t (&t)[4][16]) noexcept
    {
        L::Table(FirstLow, t[0]);
        L::Table(FirstHigh, t[1]);
        L::Table(SecondLow, t[2]);
        L::Table(SecondHigh, t[3]);
    }
    unsigned PlacesIn(const unsigned char* p) const noexcept
    {
        typename L::V v, w, first, second, hit;
        L::Load(v, p);
        L::Load(w, p + 1);
        L::Lookup(first, FirstLow, FirstHigh, v);
        L::Lookup(second, SecondLow, SecondHigh, w);
        L::And(hit, first, second);
        const unsigned all = L::Width == 32 ? ~0u : (1u << L::Width) - 1;
        return ~L::Zeros(hit) & all;
    }
};

// The zero bytes among the step's places from p, as bits.
template <class L>
unsigned ZerosIn(const unsigned char* p) noexcept
{
    typename L::V v;
    L::Load(v, p);
    return L::Zeros(v);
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
__attribute__((target("ssse3"), flatten)) bool TMatchFactor::FoundBySteps(
    const unsigned char* Text, std::size_t n, std::size_t& i) const noexcept
{
    const TNibbleRegs<TLanes16> t(FNibbles);
    for (; i + 16 <= n; i += 16)
        if (const unsigned m = t.PlacesIn(Text + i);
            m != 0 && NeedleAmong(Text, n, i, m) != nullptr)
            return true;
    if (i < n && n >= 16) {
        // The last 16 places again, less those already seen.
        const std::size_t from = n - 16;
        const std::size_t seen = i - from;
        i = n;
        if (const unsigned m = t.PlacesIn(Text + from) >> seen << seen; m != 0)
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

// The steps of L's width over a padded text from place i on, up to its
// first zero byte, while more than 16 places are left (any left, for 16
// places a step), then one 16-place step where places are left, so that no
// load reaches past the padding. The last step's places at or past n are
// masked off, so that nothing is compared there (the bytes past the text
// are read only as the pairs' second bytes and the masked places' bytes).
template <class L>
const unsigned char* TMatchFactor::FindSteps(const unsigned char* Text, std::size_t n,
                                             std::size_t i) const noexcept
{
    const TNibbleRegs<L> t(FNibbles);
    const unsigned char* x = nullptr;
    for (; i + (L::Width - 16) < n; i += L::Width)
        if (StepEnds(Text, n, i, t.PlacesIn(Text + i), ZerosIn<L>(Text + i), x)) return x;
    if constexpr (L::Width > 16) {
        if (i < n) {
            const TNibbleRegs<TLanes16> last(FNibbles);
            StepEnds(Text, n, i, last.PlacesIn(Text + i), ZerosIn<TLanes16>(Text + i), x);
        }
    }
    return x;
}

__attribute__((target("ssse3"), flatten)) const unsigned char* TMatchFactor::FindByShuffle(
    const unsigned char* Text, std::size_t n, std::size_t i) const noexcept
{
    return FindSteps<TLanes16>(Text, n, i);
}

__attribute__((target("avx2"), flatten)) const unsigned char* TMatchFactor::FindWide(
    const unsigned char* Text, std::size_t n, std::size_t i) const noexcept
{
    return FindSteps<TLanes32>(Text, n, i);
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
