// The plain search: byte-wise, ASCII letters folded, a one-byte filter on the
// first byte of the text before each full comparison. Positions step one
// byte at a time, so a match may begin at a trail byte; results are exactly
// those of the step-by-step scan, the filter only finds the candidate
// positions faster (memchr).
#include "entries/light_strings.h"

#include "platform/mbcs.h"

#include <cstring>

namespace {

inline unsigned char Fold(unsigned char c) { return c >= 0x61 && c <= 0x7A ? c - 0x20 : c; }

bool FoldedEqual(const unsigned char* a, const unsigned char* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

// The first position in [p, end) holding `lo` or `up`, or end.
const unsigned char* NextCandidate(const unsigned char* p, const unsigned char* end,
                                   unsigned char lo, unsigned char up)
{
    std::size_t n = static_cast<std::size_t>(end - p);
    auto* a = static_cast<const unsigned char*>(std::memchr(p, lo, n));
    if (lo == up) return a ? a : end;
    auto* b = static_cast<const unsigned char*>(std::memchr(p, up, a ? static_cast<std::size_t>(a - p) : n));
    if (b) return b;
    return a ? a : end;
}

}  // namespace

bool TLightStrings::FindText(std::string_view Text, std::int32_t& Index, std::int32_t& Pos) const
{
    if (Text.empty()) return false;  // outside the contract; found nowhere
    const auto lo = static_cast<unsigned char>(AnsiLowerCase(Text.substr(0, 1))[0]);
    const auto up = static_cast<unsigned char>(AnsiUpperCase(Text.substr(0, 1))[0]);
    const auto* text = reinterpret_cast<const unsigned char*>(Text.data());
    const std::size_t n = Text.size();
    if (Pos < 1) Pos = 1;
    while (Index < FCount) {
        std::string_view e = ViewOf(FList[Index]);
        if (e.size() >= n && static_cast<std::size_t>(Pos) <= e.size() - n + 1) {
            const auto* base = reinterpret_cast<const unsigned char*>(e.data());
            const unsigned char* last = base + (e.size() - n);  // the last start
            const unsigned char* p = base + (Pos - 1);
            while ((p = NextCandidate(p, last + 1, lo, up)) <= last) {
                if (FoldedEqual(p + 1, text + 1, n - 1)) {
                    Pos = static_cast<std::int32_t>(p - base) + 1;
                    return true;
                }
                ++p;
            }
        }
        ++Index;
        Pos = 1;
    }
    return false;
}
