// Generated entry lists for the benchmarks: CP932 lines of 5 to 80 bytes,
// ASCII words, digits, kana (both widths) and kanji mixed, reproducible
// from a seed. Used only in bench/.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

inline std::vector<std::string> GenerateEntries(std::size_t count, std::uint64_t seed = 932)
{
    // A few CP932 characters of each kind: hiragana, katakana, kanji,
    // full-width letters, half-width katakana, ASCII.
    static const char* const pieces[] = {
        "\x82\xa0", "\x82\xa2", "\x82\xa9", "\x82\xb7", "\x82\xf1",  // あいかすん
        "\x83\x41", "\x83\x4a", "\x83\x5e", "\x83\x8b", "\x81\x5b",  // アカタルー
        "\x93\x8c", "\x8b\x9e", "\x8e\x9e", "\x8a\xd4", "\x96\xbc",  // 東京時間名
        "\x82\x60", "\x82\x81", "\xb6",     "\xc0",     "\xde",      // Ａａｶﾀﾞ
        "abc",      "XYZ",      "mail",     "Tel",      "2024",     "-", ",", " ", "@", "03",
    };
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<std::size_t> len(5, 80);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t want = len(rng);
        std::string e;
        while (e.size() < want) {
            std::string p = pieces[pick(rng)];
            if (e.size() + p.size() > 80) break;
            e += p;
        }
        if (e.size() < 5) e += "12345";
        out.push_back(std::move(e));
    }
    return out;
}
