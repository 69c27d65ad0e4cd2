// The plain search inside one text. See folded_search.h for the contract.
//
// The two-way algorithm splits the needle at a critical position: a
// mismatch in the right part moves the needle on by as many bytes as
// matched, a mismatch in the left part by the needle's period, and for a
// periodic needle the part already known to match is not compared again.
// Here every comparison folds both bytes, and the factorisation orders
// bytes by their folded values, so it is the algorithm over the folded
// needle and the folded text.
#include "entries/folded_search.h"

#include "platform/mbcs.h"

#include <algorithm>
#include <functional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using Byte = unsigned char;

constexpr Byte Fold(Byte c) noexcept { return AnsiUpperChar(c); }

// How many bytes from the start of a and b are equal, folded (at most n).
std::size_t FoldedPrefix(const Byte* a, const Byte* b, std::size_t n) noexcept
{
    std::size_t i = 0;
    while (i < n && Fold(a[i]) == Fold(b[i]))
        ++i;
    return i;
}

// The two case forms of a byte, as the comparison folds them.
struct Forms {
    Byte lo, up;
};
Forms FormsOf(Byte c) { return {AnsiLowerChar(c), AnsiUpperChar(c)}; }

// The first position in [p, end) whose byte is one of `first` and, when the
// needle has a second byte, whose next byte is one of `second`; or a
// position at or past end when there is none. Only a filter: the caller
// compares the whole needle at each candidate. Loads 16 bytes at a time and
// so may read up to 16 bytes past `end`, which the caller's padding allows.
const Byte* NextCandidate(const Byte* p, const Byte* end, Forms first, const Forms* second) noexcept
{
#ifdef __SSE2__
    const __m128i l0 = _mm_set1_epi8(static_cast<char>(first.lo));
    const __m128i u0 = _mm_set1_epi8(static_cast<char>(first.up));
    const __m128i l1 = _mm_set1_epi8(static_cast<char>(second ? second->lo : 0));
    const __m128i u1 = _mm_set1_epi8(static_cast<char>(second ? second->up : 0));
    for (; p < end; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, l0), _mm_cmpeq_epi8(v, u0));
        if (second) {
            __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            hit = _mm_and_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(w, l1), _mm_cmpeq_epi8(w, u1)));
        }
        // A hit past `end` is returned as it is: the caller stops there.
        if (auto m = static_cast<unsigned>(_mm_movemask_epi8(hit)))
            return p + __builtin_ctz(m);
    }
    return end;
#else
    for (; p < end; ++p)
        if ((*p == first.lo || *p == first.up) && (!second || p[1] == second->lo || p[1] == second->up))
            return p;
    return end;
#endif
}

// The end of the maximal suffix of the needle in the folded order (Less),
// or in the reversed order, and that suffix's period.
template <class Less>
std::size_t MaximalSuffix(const Byte* needle, std::size_t n, std::size_t& period, Less less) noexcept
{
    std::size_t suffix = SIZE_MAX;  // one before the suffix's first byte
    std::size_t j = 0, k = 1, p = 1;
    while (j + k < n) {
        const Byte a = Fold(needle[j + k]);
        const Byte b = Fold(needle[suffix + k]);
        if (less(a, b)) {
            // The suffix is smaller: the period is the whole prefix so far.
            j += k;
            k = 1;
            p = j - suffix;
        } else if (a == b) {
            // On through a repetition of the period.
            if (k != p) {
                ++k;
            } else {
                j += p;
                k = 1;
            }
        } else {
            // The suffix is larger: start again from here.
            suffix = j++;
            k = p = 1;
        }
    }
    period = p;
    return suffix;
}

}  // namespace

TFoldedSearch::TFoldedSearch(std::string_view Needle, Budget Limit) noexcept
    : FNeedle(reinterpret_cast<const Byte*>(Needle.data())), FSize(Needle.size()), FBudget(Limit)
{
    // The critical position: the shorter of the two maximal suffixes
    // (needles of one or two bytes split before their last byte).
    if (FSize < 3) {
        FSuffix = FSize - 1;
        FPeriod = 1;
    } else {
        std::size_t period = 1, periodRev = 1;
        const std::size_t s = MaximalSuffix(FNeedle, FSize, period, std::less<Byte>());
        const std::size_t r = MaximalSuffix(FNeedle, FSize, periodRev, std::greater<Byte>());
        if (r + 1 < s + 1) {
            FSuffix = s + 1;
            FPeriod = period;
        } else {
            FSuffix = r + 1;
            FPeriod = periodRev;
        }
    }
    // Periodic when the left part repeats at the period's distance.
    FPeriodic = FPeriod + FSuffix <= FSize && FoldedPrefix(FNeedle, FNeedle + FPeriod, FSuffix) == FSuffix;
    if (!FPeriodic)
        FPeriod = std::max(FSuffix, FSize - FSuffix) + 1;
}

const Byte* TFoldedSearch::Find(const Byte* From, const Byte* End, std::uint64_t* Compared) const noexcept
{
    const std::size_t n = FSize;
    if (End < From || static_cast<std::size_t>(End - From) < n)
        return nullptr;
    const Byte* last = End - n;  // the last start
    const Forms first = FormsOf(FNeedle[0]);
    const Forms secondForms = FormsOf(n > 1 ? FNeedle[1] : 0);
    const Forms* second = n > 1 ? &secondForms : nullptr;
    std::uint64_t compared = 0;
    const Byte* found = nullptr;
    const Byte* p = From;
    while ((p = NextCandidate(p, last + 1, first, second)) <= last) {
        const std::size_t same = FoldedPrefix(p + 1, FNeedle + 1, n - 1);
        compared += same + 1;
        if (same == n - 1) {
            found = p;
            break;
        }
        ++p;
        if (compared > FBudget.Factor * static_cast<std::uint64_t>(p - From) + FBudget.Slack) {
            found = TwoWay(p, End, compared);
            break;
        }
    }
    if (Compared != nullptr)
        *Compared += compared;
    return found;
}

const Byte* TFoldedSearch::TwoWay(const Byte* From, const Byte* End, std::uint64_t& Compared) const noexcept
{
    const Byte* const needle = FNeedle;
    const std::size_t n = FSize;
    if (static_cast<std::size_t>(End - From) < n)
        return nullptr;
    const std::size_t last = static_cast<std::size_t>(End - From) - n;  // the last shift
    const auto equal = [&](std::size_t i, std::size_t j) {
        ++Compared;
        return Fold(needle[i]) == Fold(From[i + j]);
    };
    std::size_t j = 0;
    if (FPeriodic) {
        // A mismatch in the left part moves on by the period only, so the
        // bytes of the right part known to match (memory) are not compared
        // again.
        std::size_t memory = 0;
        while (j <= last) {
            std::size_t i = std::max(FSuffix, memory);
            while (i < n && equal(i, j))
                ++i;
            if (i < n) {
                j += i - FSuffix + 1;
                memory = 0;
                continue;
            }
            i = FSuffix;
            while (i > memory && equal(i - 1, j))
                --i;
            if (i <= memory)
                return From + j;
            j += FPeriod;
            memory = n - FPeriod;
        }
    } else {
        while (j <= last) {
            std::size_t i = FSuffix;
            while (i < n && equal(i, j))
                ++i;
            if (i < n) {
                j += i - FSuffix + 1;
                continue;
            }
            i = FSuffix;
            while (i > 0 && equal(i - 1, j))
                --i;
            if (i == 0)
                return From + j;
            j += FPeriod;
        }
    }
    return nullptr;
}
