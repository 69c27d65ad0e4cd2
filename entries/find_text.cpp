// The plain search: byte-wise, ASCII letters folded, a one-byte filter on the
// first byte of the text before each full comparison. Positions step one
// byte at a time, so a match may begin at a trail byte; results are exactly
// those of the step-by-step scan, the filter only finds the candidate
// positions faster (memchr).
#include "entries/light_strings.h"

#include "platform/mbcs.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

bool FoldedEqual(const unsigned char* a, const unsigned char* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (AnsiUpperChar(a[i]) != AnsiUpperChar(b[i])) return false;
    return true;
}

// The two case forms of a byte, as the comparison folds them.
struct Forms {
    unsigned char lo, up;
};
Forms FormsOf(unsigned char c) { return {AnsiLowerChar(c), AnsiUpperChar(c)}; }

// The first position in [p, end) whose byte is one of `first` and, when the
// text has a second byte, whose next byte is one of `second`; or a position
// at or past end when there is none. Only a filter: the caller compares the
// whole text at each candidate. Loads 16 bytes at a time and so may read up
// to 16 bytes past `end`, which the list's read padding after every entry
// allows.
const unsigned char* NextCandidate(const unsigned char* p, const unsigned char* end, Forms first,
                                   const Forms* second)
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
        if (auto m = static_cast<unsigned>(_mm_movemask_epi8(hit))) return p + __builtin_ctz(m);
    }
    return end;
#else
    for (; p < end; ++p)
        if ((*p == first.lo || *p == first.up) &&
            (!second || p[1] == second->lo || p[1] == second->up))
            return p;
    return end;
#endif
}

}  // namespace

bool TLightStrings::FindText(std::string_view Text, std::int32_t& Index, std::int32_t& Pos) const
{
    if (Text.empty()) return false;  // outside the contract; found nowhere
    const auto* text = reinterpret_cast<const unsigned char*>(Text.data());
    const Forms first = FormsOf(text[0]);
    const Forms secondForms = FormsOf(Text.size() > 1 ? text[1] : 0);
    const Forms* second = Text.size() > 1 ? &secondForms : nullptr;
    const std::size_t n = Text.size();
    if (Index < 0) Error();  // the entry at Index is read first
    if (Index < FCount && Pos < 1) Pos = 1;
    while (Index < FCount) {
        std::string_view e = ViewOf(FList[Index]);
        if (e.size() >= n && static_cast<std::size_t>(Pos) <= e.size() - n + 1) {
            const auto* base = reinterpret_cast<const unsigned char*>(e.data());
            const unsigned char* last = base + (e.size() - n);  // the last start
            const unsigned char* p = base + (Pos - 1);
            while ((p = NextCandidate(p, last + 1, first, second)) <= last) {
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
