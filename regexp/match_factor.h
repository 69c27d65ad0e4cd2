// The searcher of the required factor: looks for the needles that the
// analysis (required_factor.h) derived, before any automaton runs, so that
// an entry holding none of them is refused after one quick pass.
//
// Takes:    the needles (at least one), once; then texts.
// Hands on: FindPadded(text, length) for an entry of the list (its
//           length known, readable bytes after it), MayMatch(text, length)
//           and MayMatch(text) for other texts; the needles and their lead
//           for the runs, the tests and the dump.
// Owns:     its needles and tables; made once per compile and kept in the
//           component's cache entry beside the tables, so matching never
//           allocates.
// Invariant: MayMatch says false only when the text holds no needle's bytes
//           anywhere (so, by the analysis's invariant, it has no match). It
//           may say true where a needle's bytes straddle two characters (a
//           trail byte and what follows): the automaton decides those. The
//           needles' pairs are looked for in eight groups; where there are
//           more needles, those with like pairs share a group.
// Work:     one pass (after a strlen where the length is not known) that
//           tests each place for all needles' rarest pairs of bytes at once,
//           32 places a step with AVX2's byte shuffle on a padded text, 16
//           with SSSE3's (byte by byte without it; an unpadded text's last
//           places again in one overlapping step, or byte by byte when it
//           is shorter than a step), and at each place found a comparison of
//           at most MaxNeedleBytes bytes per needle: linear in the text. The
//           16- and 32-place steps are one template over the step's width
//           (FindSteps), run by passes that carry their instruction set's
//           target and are chosen at run time (Steps()).
// Tests:    tests/regexp/test_match_factor.cpp (the answer at every place
//           around the steps, on texts that fake a needle, with zero bytes);
//           tests/regexp/test_match_plain.cpp (the searches with it against
//           the plain routines), tests/regexp/test_component.cpp (against
//           the reference matcher).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "regexp/required_factor.h"

class TMatchFactor {
public:
    using Needle = TRequiredFactor::Needle;
    static constexpr std::size_t MaxNeedles = TRequiredFactor::MaxNeedles;
    static constexpr std::size_t MaxNeedleBytes = TRequiredFactor::MaxNeedleBytes;
    static constexpr std::size_t Unbounded = TRequiredFactor::Unbounded;
    // The needles' pairs are looked for in eight groups, one bit each;
    // where there are more needles, those whose pairs are alike share one.
    static constexpr std::size_t MaxGroups = 8;
    // How the pass looks at the places: one at a time; 16 a step with
    // SSSE3's byte shuffle; 32 a step with AVX2's (padded texts; the others
    // take 16).
    enum class TSteps { Bytes, Shuffle, Wide };

    // The searcher of Needles (not empty).
    explicit TMatchFactor(std::vector<Needle> Needles);

    // False only when the first Length bytes of Text hold no needle's
    // bytes. Text[0] .. Text[Length] are read (the byte after the last one
    // too, in the last 16-place step). A Length past the text's first zero
    // byte reads more but can only say true more often, never false where
    // the zero-terminated form says true: the automaton decides those.
    bool MayMatch(const unsigned char* Text, std::size_t Length) const noexcept;
    // The same for a zero-terminated text.
    bool MayMatch(const unsigned char* Text) const noexcept
    {
        return MayMatch(Text, std::strlen(reinterpret_cast<const char*>(Text)));
    }
    // Readable bytes that a padded text keeps after its last byte, its zero
    // byte among them: one 16-place step's loads from its last place (the
    // list keeps as many after every entry).
    static constexpr std::size_t Padding = 16;
    // For a text after whose Length bytes Padding bytes can be read (of any
    // value): the first place at or after From at which a needle's pair
    // begins with the whole needle around it, within the Length bytes and
    // before the first zero byte; null where there is none (so null where
    // MayMatch says false, for From 0). Every step is a whole one, its places past the text left
    // out, so a short entry needs no byte steps. Steps: the processor's best
    // (Steps()) or, for the tests, a lesser way.
    const unsigned char* FindPadded(const unsigned char* Text, std::size_t Length,
                                    std::size_t From = 0) const noexcept
    {
        return FindPadded(Text, Length, From, FSteps);
    }
    const unsigned char* FindPadded(const unsigned char* Text, std::size_t Length, std::size_t From,
                                    TSteps Steps) const noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        if (Steps == TSteps::Wide) return FindWide(Text, Length, From);
        if (Steps == TSteps::Shuffle) return FindByShuffle(Text, Length, From);
#endif
        return FindBytes(Text, Length, From);
    }
    // The most bytes a match holds before a place FindPadded names, over all
    // needles: every match starts at most Lead() bytes before a place that
    // FindPadded finds, a needle's pair inside the match (Unbounded where
    // that is not known).
    std::size_t Lead() const noexcept
    {
        return FLead;
    }
    TSteps Steps() const noexcept
    {
        return FSteps;
    }

    const std::vector<Needle>& Needles() const noexcept
    {
        return FNeedles;
    }

private:
    bool NeedleAt(const unsigned char* Text, std::size_t n, const unsigned char* x) const noexcept;

    std::vector<Needle> FNeedles;
    // The needles of each group, by number.
    std::array<std::vector<std::uint8_t>, MaxGroups> FGroups;
    // The groups one of whose needles' pairs begins at x (x[0] and x[1] are
    // read), as bits.
    unsigned PairsAt(const unsigned char* x) const noexcept
    {
        return FFirstOf[x[0]] & FSecondOf[x[1]];
    }
    void Group();
    void AddPair(const Needle& k, std::uint8_t Bit);

    // Bit g of FFirstOf[b] says that a pair of group g begins with byte b,
    // of FSecondOf[b] that such a pair's second byte is b (any, for a
    // one-byte needle).
    std::array<std::uint8_t, 256> FFirstOf{}, FSecondOf{};
    // Group g's pairs as bit g of four tables indexed by a half of a byte:
    // the first byte's low and high half, the second byte's low and high
    // half (a one-byte needle's bit stands in all of the second byte's). A
    // place holds one of group g's pairs only when all four lookups of its
    // bytes have bit g (exactly then for a group of one needle); eight
    // groups fit in the byte.
    static_assert(MaxGroups <= 8);
    enum { FirstLow, FirstHigh, SecondLow, SecondHigh };
    alignas(16) std::uint8_t FNibbles[4][16]{};
    TSteps FSteps = TSteps::Bytes;  // the best the processor has
    std::size_t FLead = 0;
    // The 16-place steps with the shuffle; i gets the first place not seen.
    bool FoundBySteps(const unsigned char* Text, std::size_t n, std::size_t& i) const noexcept;
    // FindPadded's three ways from place i on.
    const unsigned char* FindBytes(const unsigned char* Text, std::size_t n,
                                   std::size_t i) const noexcept;
    const unsigned char* FindByShuffle(const unsigned char* Text, std::size_t n,
                                       std::size_t i) const noexcept;
    const unsigned char* FindWide(const unsigned char* Text, std::size_t n,
                                  std::size_t i) const noexcept;
    // The steps of one width (the lanes of match_factor.cpp) from place i.
    template <class Lanes>
    const unsigned char* FindSteps(const unsigned char* Text, std::size_t n,
                                   std::size_t i) const noexcept;
    const unsigned char* NeedleAmong(const unsigned char* Text, std::size_t n, std::size_t At,
                                     unsigned Places) const noexcept;
    bool StepEnds(const unsigned char* Text, std::size_t n, std::size_t i, unsigned m, unsigned z,
                  const unsigned char*& x) const noexcept;
};
