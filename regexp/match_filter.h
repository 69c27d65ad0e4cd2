// The existence filter of one compiled pattern: whether a text holds any
// match at all, in one pass over its bytes.
//
// Takes:    a TMatchTables in table mode (read only while building).
// Hands on: Accepts(text) for a zero-terminated text, AcceptedFrom(text)
//           (also where the runs may begin), and read access to its rows
//           for the dump and the checks of the tests.
// Owns:     its own arrays; made once per compile beside the tables in the
//           component's cache entry, so matching never allocates.
// Invariant: Accepts(p) is true exactly when some run of the tables'
//           automaton, started at a character boundary of p, reaches an
//           accepting state before the terminator; so on a text it refuses
//           MatchStd (which makes no line-end test) finds nothing. Its three
//           ways (byte steps, two-byte steps, skips to a single start byte)
//           give the same answer. It reads one byte a step and never past the
//           terminator; a lead byte before the terminator counts as a single
//           byte, as everywhere. Where it accepts, AcceptedFrom(p) is a
//           character boundary of p at or before the leftmost match's start.
// Built:    only where it can say no quickly: not for a pattern whose start
//           state accepts (every text matches), not in list mode, and not
//           past the bounds below (then MatchStd runs without it, with the
//           same results). The component asks for none where the pattern
//           has a required factor (match_factor.h), which refuses the texts
//           without a match first.
// Tests:    tests/regexp/test_filter.cpp (dumps, the checks of
//           tests/support/filter_dump, the answer against the runs);
//           tests/regexp/test_match_plain.cpp (through TAWKStr).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "regexp/match_tables.h"

class TMatchFilter {
public:
    // The filter is the byte form of a subset construction whose sets are
    // the DFA states of the runs alive after some characters. Such sets can
    // grow exponentially; a fuzzy query of ten characters makes about
    // fifteen, and a build that reaches 4,096 gives up after 5 to 8 ms on
    // this machine, a cost a new query pays once.
    static constexpr std::int32_t MaxSearchStates = 4096;
    // Rows times byte classes, 4 bytes each: at most 4 MB of filter. A
    // larger one (a one-letter romaji expansion makes 16 MB) took more time
    // to build than it saved over lists of 100,000 entries, and every one
    // kept in the cache held its size.
    static constexpr std::size_t MaxFilterEntries = std::size_t{1} << 20;
    // Two bytes a step while the filter is in its start row or in a row
    // right after a lead byte from there (the rows a text that does not
    // match keeps it in): one lookup per two bytes. Its entries are 16-bit
    // (positive: a hot row's start; negative: an exit to the filter row
    // numbered down from -1), so it is built while the hot rows take at most
    // MaxPairEntries entries (32 KB, the first-level cache; a few
    // microseconds of a compile) and the filter has fewer rows than
    // MaxPairRows, which keeps every exit number within 16 bits.
    static constexpr std::size_t MaxPairEntries = 16384;
    static constexpr std::size_t MaxPairRows = 32000;

    // The filter of Tables, or null where none is built (see Built above).
    static std::unique_ptr<TMatchFilter> Build(const TMatchTables& Tables);

    // Whether some run over the zero-terminated text p accepts.
    bool Accepts(const unsigned char* p) const noexcept { return AcceptedFrom(p) != nullptr; }
    // Null where no run over the zero-terminated text p accepts; else a
    // character boundary of p at or before the leftmost match's start:
    // where the runs search from. That is the last place before the first
    // match's end at which no run was alive (the filter in its start row),
    // where the start state is no state's target (so no earlier run can be
    // in it there), and p itself otherwise.
    const unsigned char* AcceptedFrom(const unsigned char* p) const noexcept
    {
        if (FSkipByte >= 0) return AcceptedSkipping(p);
        if (!FPairs.empty()) return AcceptedByPairs(p);
        const unsigned char* const text = p;
        const unsigned char* from = p;
        std::int32_t off = 0;
        do {
            off = FFilter[static_cast<std::size_t>(off) + FByteClass[*p++]];
            from = off == 0 ? p : from;
        } while (off < FFound);
        if (off != FFound) return nullptr;
        return FFromIdle ? from : text;
    }

    // The one byte that can take the filter out of its start row within a
    // character (-1 when there are more, or none): the filter then jumps
    // between its occurrences at character boundaries with strchr.
    std::int32_t SkipByte() const noexcept { return FSkipByte; }
    bool HasPairs() const noexcept { return !FPairs.empty(); }

    // --- read access for the dump and the checks ---------------------------
    // Rows are numbered from 0, the start row; the last two are the found
    // and the end row, which the filter stops in.
    std::int32_t Width() const noexcept { return FWidth; }  // byte classes
    std::int32_t RowCount() const noexcept
    {
        return static_cast<std::int32_t>(FFilter.size()) / FWidth;
    }
    std::int32_t FoundRow() const noexcept { return FFound / FWidth; }
    std::int32_t EndRow() const noexcept { return FFound / FWidth + 1; }
    std::uint8_t ClassOf(unsigned char b) const noexcept { return FByteClass[b]; }
    // The row after byte b from row Row (not the found or the end row).
    std::int32_t Step(std::int32_t Row, unsigned char b) const noexcept
    {
        return FFilter[static_cast<std::size_t>(Row * FWidth + FByteClass[b])] / FWidth;
    }
    // The hot rows of the pair table, in its order (empty without pairs),
    // and the row the table gives after bytes b0 b1 (neither the terminator)
    // from hot row number Hot.
    std::vector<std::int32_t> HotRows() const;
    std::int32_t PairStep(std::size_t Hot, unsigned char b0, unsigned char b1) const noexcept;

private:
    TMatchFilter() = default;
    void ChooseSkipByte(std::size_t LeadRowsAt, const std::array<std::int32_t, 256>& KindOf);
    void BuildPairs(std::size_t LeadRowsAt, std::size_t Kinds);
    const unsigned char* AcceptedSkipping(const unsigned char* p) const noexcept;
    const unsigned char* AcceptedByPairs(const unsigned char* p) const noexcept;

    // Rows of FWidth entries, one per byte class (FByteClass), each entry
    // the offset (row * FWidth) of the next row; the found and end rows are
    // the last two, FFound the offset of the found row. Byte 0 has a class
    // of its own.
    std::vector<std::int32_t> FFilter;
    std::array<std::uint8_t, 256> FByteClass{};
    std::int32_t FWidth = 0;
    std::int32_t FFound = 0;
    std::int32_t FSkipByte = -1;
    // No transition leads back to the start state, so the start row means
    // that every earlier run is dead.
    bool FFromIdle = false;
    // The pair table: per hot row, FWidth squared entries (first byte's
    // class * width + second byte's class). An entry >= 0 is the next hot
    // row's start in FPairs; an entry < 0 leaves the hot rows for the filter
    // offset FPairExit[-entry - 1].
    std::vector<std::int16_t> FPairs;
    std::vector<std::int32_t> FPairExit;
    std::vector<std::int32_t> FHotOffset;        // filter offset of each hot row
    std::array<std::int32_t, 256> FPairFirst{};  // FByteClass * width
    std::int32_t FPairStride = 0;                // width squared
};
