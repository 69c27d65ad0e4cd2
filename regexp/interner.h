// Numbering of fixed-width keys, for the builds of the match tables and the
// filter (states by address, sets of states, byte signatures) and the parse
// tree's index of leaves by range. Internal to those units.
//
// Takes:    keys of one fixed width, as pointers to their first element.
// Hands on: each key's number, 0, 1, 2 ... in the order keys are first seen;
//           Key(n) gives the key back.
// Owns:     a flat copy of every key it has seen.
// Invariant: equal keys get equal numbers, and a number never changes.
// Tests:    through the tables, the filter and the parser
//           (tests/regexp/test_match.cpp, test_filter.cpp, test_parser.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Numbers distinct keys of one fixed width in the order they are first
// seen: open addressing over a flat copy of the keys. Compiles intern a few
// hundred states, sets and byte signatures; ordered maps of vectors cost
// most of a compile there.
template <class T>
class TREInterner {
public:
    explicit TREInterner(std::size_t Width) : FWidth(Width), FSlots(64, -1) {}

    // The key's number, and whether it is new.
    std::pair<std::int32_t, bool> Intern(const T* key)
    {
        if ((static_cast<std::size_t>(FCount) + 1) * 2 > FSlots.size()) Grow();
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t h = Hash(key) & mask;; h = (h + 1) & mask) {
            if (FSlots[h] < 0) {
                FSlots[h] = FCount;
                FKeys.insert(FKeys.end(), key, key + FWidth);
                return {FCount++, true};
            }
            if (std::equal(key, key + FWidth, Key(FSlots[h]))) return {FSlots[h], false};
        }
    }
    // Valid until the next Intern.
    const T* Key(std::int32_t id) const
    {
        return FKeys.data() + static_cast<std::size_t>(id) * FWidth;
    }
    std::int32_t Count() const noexcept { return FCount; }

private:
    static constexpr std::uint64_t M = 0x9E3779B97F4A7C15ull;
    static std::uint64_t Mix(std::uint64_t h, std::uint64_t v, std::size_t i)
    {
        return ((h << 7) | (h >> 57)) ^ ((v + i) * M);
    }
    std::size_t Hash(const T* key) const
    {
        // Four lanes that do not depend on each other, joined at the end.
        std::uint64_t h[4] = {FWidth, 1, 2, 3};
        const std::size_t whole = FWidth - FWidth % 4;  // the elements taken four lanes at a time
        std::size_t i = 0;
        for (; i < whole; i += 4)
            for (std::size_t l = 0; l < 4; ++l)
                h[l] = Mix(h[l], static_cast<std::uint64_t>(key[i + l]), i);
        for (; i < FWidth; ++i) h[0] = Mix(h[0], static_cast<std::uint64_t>(key[i]), i);
        const std::uint64_t x = (h[0] * M) ^ (h[1] * (M + 2)) ^ (h[2] * (M + 4)) ^ (h[3] * (M + 6));
        return static_cast<std::size_t>(x ^ (x >> 29));
    }
    void Grow()
    {
        std::vector<std::int32_t> table(FSlots.size() * 2, -1);
        const std::size_t mask = table.size() - 1;
        for (std::int32_t id = 0; id < FCount; ++id) {
            std::size_t h = Hash(Key(id)) & mask;
            while (table[h] >= 0) h = (h + 1) & mask;
            table[h] = id;
        }
        FSlots = std::move(table);
    }

    std::size_t FWidth;
    std::vector<std::int32_t> FSlots;
    std::vector<T> FKeys;
    std::int32_t FCount = 0;
};
