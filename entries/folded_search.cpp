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

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using Byte = unsigned char;
constexpr Byte Fold(Byte c) noexcept
{
    return AnsiUpperChar(c);
}

// The end of the maximal suffix of the needle in the folded order (Less),
// or in the reversed order, and that suffix's period.
template <class Less>
std::size_t MaximalSuffix(const Byte* needle, std::size_t n, std::size_t& period,
                          Less less) noexcept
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
    for (std::size_t i = 0; i < 2; ++i) {
        const Byte c = i < FSize ? FNeedle[i] : 0;
        std::memset(FForms.Rows[2 * i], AnsiLowerChar(c), sizeof FForms.Rows[0]);
        std::memset(FForms.Rows[2 * i + 1], AnsiUpperChar(c), sizeof FForms.Rows[0]);
    }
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
    FPeriodic =
        FPeriod + FSuffix <= FSize && FoldedPrefix(FNeedle, FNeedle + FPeriod, FSuffix) == FSuffix;
    if (!FPeriodic) FPeriod = std::max(FSuffix, FSize - FSuffix) + 1;
}

const Byte* TFoldedSearch::TwoWay(const Byte* From, const Byte* End,
                                  std::uint64_t& Compared) const noexcept
{
    const Byte* const needle = FNeedle;
    const std::size_t n = FSize;
    if (static_cast<std::size_t>(End - From) < n) return nullptr;
    const std::size_t last = static_cast<std::size_t>(End - From) - n;  // the last shift
    const auto equal = [&](std::size_t i, std::size_t j) {
        ++Compared;
        return Fold(needle[i]) == Fold(From[i + j]);
    };
    // A periodic needle's mismatch in the left part moves on by the period
    // only, so the bytes of the right part known to match (memory) are not
    // compared again; for the others memory stays 0.
    std::size_t j = 0;
    std::size_t memory = 0;
    while (j <= last) {
        std::size_t i = std::max(FSuffix, memory);
        while (i < n && equal(i, j)) ++i;
        if (i < n) {
            j += i - FSuffix + 1;
            memory = 0;
            continue;
        }
        i = FSuffix;
        while (i > memory && equal(i - 1, j)) --i;
        if (i <= memory) return From + j;
        j += FPeriod;
        memory = FPeriodic ? n - FPeriod : 0;
    }
    return nullptr;
}
