// Arbitrary bytes as a pattern and a text: the whole component, compile and
// match.
//
// Input: byte 0 chooses the options (bit 0 the fuzzy dictionary, bit 1 the
// LF separator); the bytes up to the next zero byte are the pattern; the rest
// up to a further zero byte is the text.
// Checked on every input:
//  - assigning the pattern either succeeds or raises ERegExpParser, and the
//    component's invariants hold afterwards, the filter's too
//    (tests/support/filter_dump.h);
//  - Match returns a position inside the text (a read past the terminator is
//    caught by the address sanitizer: the text lives in a buffer of exactly
//    its size plus the terminator) with Match's result equal to MatchPos;
//  - the result equals the plain routines', and so does a search sent to the
//    reverse pass after its first run, and the text handed over as an entry
//    of the list (padded, its runs near the factor's needles), also with
//    the reverse pass;
//  - for patterns the reference matcher understands (no backslash and no
//    anchor in the source) the result equals the reference's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "filter_dump.h"
#include "plain_matcher.h"
#include "reference_matcher.h"
#include "regexp/awk_str.h"
#include "runner_match.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

TAWKStr& Component()
{
    static TAWKStr re;  // kept across inputs: the cache is exercised too
    return re;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t options = data[0];
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const std::size_t restSize = size - 1;
    const std::size_t patternEnd = std::find(rest, rest + restSize, '\0') - rest;
    const std::string pattern(rest, patternEnd);
    std::string text;
    if (patternEnd < restSize) {
        const char* t = rest + patternEnd + 1;
        const char* end = rest + restSize;
        text.assign(t, std::find(t, end, '\0'));
    }

    TAWKStr& re = Component();
    re.SetLineSeparator((options & 2) ? mcls_LF : mcls_CRLF);
    try {
        re.SetUseFuzzyCharDic((options & 1) != 0);
        re.SetRegExp(pattern);
    } catch (const ERegExpParser&) {
        re.CheckInvariants();
        return 0;
    }
    re.CheckInvariants();
    Check(re.CurrentFilter() == nullptr || CheckFilter(*re.CurrentFilter()).empty());

    auto buf = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(buf.get(), text.data(), text.size());
    buf[text.size()] = '\0';
    std::int32_t pos = -1, len = -1;
    const std::int32_t result = re.Match(buf.get(), pos, len);
    Check(result == pos);
    Check(pos >= 0 && len >= 0);
    Check(pos == 0 ? len == 0 : pos + len <= static_cast<std::int32_t>(text.size()) + 1);

    // The fast routines answer exactly as the plain ones, anchors and all,
    // also when the reverse pass finds the start.
    if (text.size() <= 4096) {
        const auto plain = PlainMatch(re, text);
        Check(pos == plain.first && len == plain.second);
        Check(PathsThatDisagree(re, text, plain).empty());
    }

    if (text.size() <= 64 && pattern.find_first_of("\\^$") == std::string::npos) {
        try {
            const auto want = ReferenceMatch(re.ProcessedRegExp(), text);
            Check(want ? (pos == want->first && len == want->second) : pos == 0);
        } catch (const std::invalid_argument&) {
            // outside the reference's syntax
        }
    }
    return 0;
}
