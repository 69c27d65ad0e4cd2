// A text of 2 GB: positions and lengths are 32-bit, so a match at the last
// position they can express is reported there, and one past it as none,
// never at a wrong place. Labelled slow: it needs 2 GB of memory.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

#include "regexp/awk_str.h"

namespace {

TEST(MatchHugeText, PositionsStopAtThe32BitLimit)
{
    constexpr std::size_t Largest = std::numeric_limits<std::int32_t>::max();
    auto text = std::unique_ptr<char[]>(new char[Largest + 2]);
    std::memset(text.get(), 'b', Largest + 1);
    TAWKStr re;
    re.SetRegExp("a");
    std::int32_t pos = -1, len = -1;

    text[Largest - 1] = 'a';  // the last position a 32-bit result can name
    text[Largest] = '\0';
    EXPECT_EQ(re.Match(text.get(), pos, len), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(len, 1);

    text[Largest - 1] = 'b';
    text[Largest] = 'a';  // one further: no 32-bit position names it
    text[Largest + 1] = '\0';
    EXPECT_EQ(re.Match(text.get(), pos, len), 0);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(len, 0);
}

}  // namespace
