// The component's fast search (flat tables, existence filter, memchr skips,
// start bytes, dead states) against the search routines as their
// definitions read (tests/support/plain_matcher), on random patterns with
// anchors, escapes, classes and the fuzzy widening, and random texts with
// both line separators, lone lead bytes and trail bytes that look like
// pattern characters.
#include "hex.h"
#include "regexp/awk_str.h"

#include "plain_matcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

class Generator {
public:
    explicit Generator(unsigned seed) : rng(seed) {}

    std::string Pattern()
    {
        std::string p = rng() % 4 == 0 ? "^" : "";
        p += Body(1 + static_cast<int>(rng() % 3));
        if (rng() % 4 == 0) p += "$";
        return p;
    }

    std::string Text()
    {
        // 東 is 93 8C, ア 83 41 (its trail byte is "A"), あ 82 A0; 0x83 and
        // 0x93 alone are lead bytes that join whatever follows.
        static const char* const pieces[] = {"a", "b", "x", "A", "\x83\x41", "\x82\xA0", "\x83", "\n", "\r",
                                             "\r\n", "\x93\x8C", "\x8B\x9E", "\x93", "\xB1", "\xDE", "-",
                                             "\x81\x5B", "Tel", "\x82\xAA"};
        std::string t;
        const auto n = rng() % 8 == 0 ? 20 + rng() % 60 : rng() % 10;
        for (auto i = n; i > 0; --i)
            t += pieces[rng() % std::size(pieces)];
        return t;
    }

private:
    std::string Body(int depth)
    {
        const int pick = depth <= 0 ? 0 : static_cast<int>(rng() % 6);
        switch (pick) {
        case 0:
        case 1: return Atom();
        case 2: return Body(depth - 1).append(Body(depth - 1));
        case 3: return Body(depth - 1).append("|").append(Body(depth - 1));
        case 4: return std::string("(").append(Body(depth - 1)).append(")").append(Postfix());
        default: return Atom().append(Postfix());
        }
    }
    std::string Atom()
    {
        static const char* const atoms[] = {
            "a", "b", "x", "A", "\x83\x41", "\x82\xA0", ".", "[ab]", "[^a]", "[\x82\xA0-\x83\x41]", "\\.",
            "()", "\\n", "\\r", "\\0", "\x93\x8C", "\x93\x8C\x8B\x9E", "\x82\xAA", "-", "\x81\x5B", "Tel",
            "^", "$", "[^\x93\x8C]"};
        return atoms[rng() % std::size(atoms)];
    }
    std::string Postfix()
    {
        static const char* const ops[] = {"*", "+", "?", ""};
        return ops[rng() % 4];
    }
    std::mt19937 rng;
};

TEST(FastPaths, SameResultsAsThePlainRoutines)
{
    Generator gen(20261220);
    TAWKStr re;
    int matched = 0, unmatched = 0, skipping = 0, pairing = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string pattern = gen.Pattern();
        try {
            re.SetUseFuzzyCharDic(i % 3 == 0);
            re.SetRegExp(pattern);
        } catch (const ERegExpParser&) {
            continue;  // «a|^» and the like: not every random pattern parses
        }
        skipping += re.CurrentFilter() != nullptr && re.CurrentFilter()->SkipByte() >= 0 ? 1 : 0;
        pairing += re.CurrentFilter() != nullptr && re.CurrentFilter()->HasPairs() ? 1 : 0;
        for (int k = 0; k < 20; ++k) {
            const std::string text = gen.Text();
            re.SetLineSeparator(k % 2 == 0 ? mcls_CRLF : mcls_LF);
            std::int32_t pos = 0, len = 0;
            re.Match(text, pos, len);
            const std::pair<int, int> want = PlainMatch(re, text);
            ASSERT_EQ(std::make_pair(static_cast<int>(pos), static_cast<int>(len)), want)
                << "pattern " << Hex(pattern) << (re.UseFuzzyCharDic() ? "(fuzzy) " : "") << "text " << Hex(text)
                << (k % 2 == 0 ? " CRLF" : " LF");
            (pos != 0 ? matched : unmatched) += 1;
        }
    }
    // The random cases reach both outcomes, the skipping and the pair filter.
    EXPECT_GT(matched, 10000);
    EXPECT_GT(unmatched, 10000);
    EXPECT_GT(skipping, 100);
    EXPECT_GT(pairing, 100);
}

// Patterns whose tables leave out the filter (too many search sets), whose
// single start byte is a common trail byte, or whose filter goes two bytes
// a step, take the other paths.
TEST(FastPaths, PatternsWithoutFilterOrWithATrailByteSkip)
{
    Generator gen(7);
    TAWKStr re;
    const char* const patterns[] = {"(a|b)*a(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)", "A",
                                    "AA|Ab", "\x93\x8C(\x8B\x9E)?", "x$", "\x82\xA0|Tel", "\x83\x41\x82\xA0"};
    for (const char* pattern : patterns) {
        re.SetRegExp(pattern);
        for (int k = 0; k < 3000; ++k) {
            const std::string text = gen.Text();
            std::int32_t pos = 0, len = 0;
            re.Match(text, pos, len);
            ASSERT_EQ(std::make_pair(static_cast<int>(pos), static_cast<int>(len)), PlainMatch(re, text))
                << "pattern " << Hex(pattern) << "text " << Hex(text);
        }
    }
    re.SetRegExp(patterns[0]);
    EXPECT_EQ(re.CurrentFilter(), nullptr);
    re.SetRegExp("A");
    ASSERT_NE(re.CurrentFilter(), nullptr);
    EXPECT_EQ(re.CurrentFilter()->SkipByte(), 'A');
    re.SetRegExp("\x82\xA0|Tel");
    ASSERT_NE(re.CurrentFilter(), nullptr);
    EXPECT_TRUE(re.CurrentFilter()->HasPairs());
}

}  // namespace
