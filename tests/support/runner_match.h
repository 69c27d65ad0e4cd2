// The component's current pattern matched through a search runner of the
// test's own, made as the component makes its own (tables, filter, reverse
// automaton, factor, separator, anchors, the same routine), but with a budget of the
// test's choosing and with its work counted. Test-only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "padded_entry.h"
#include "plain_matcher.h"
#include "regexp/awk_str.h"

// The runner as the component makes it, with the test's budget.
inline TMatchRunner TestRunner(const TAWKStr& re, TMatchRunner::Budget budget)
{
    return TMatchRunner(
        {re.CurrentTables(), re.CurrentFilter(), re.CurrentReverse(), re.CurrentFactor()},
        re.LineSeparator() == mcls_LF ? 10 : 13, re.HasLHead(), re.HasLTail(), budget);
}

// The 1-based position and length of the match, {0, 0} for none. With the
// budget {0, 0} a search that does not find its match in its first run asks
// the reverse automaton at once. Work, when given, gets what the runner
// counts (the bytes its runs read, the work of its backward pass).
inline std::pair<int, int> RunnerMatch(const TAWKStr& re, std::string_view text,
                                       TMatchRunner::Budget budget, std::uint64_t* work = nullptr)
{
    TMatchRunner runner = TestRunner(re, budget);
    runner.CountWork(work);
    return RunRoutines(re, runner, text);
}

// The same for the text handed over as an entry (StdEntry, for a pattern
// without anchors).
inline std::pair<int, int> RunnerEntryMatch(const TAWKStr& re, std::string_view text,
                                            TMatchRunner::Budget budget)
{
    if (re.HasLHead() || re.HasLTail()) return RunnerMatch(re, text, budget);
    const TPaddedEntry entry(text);
    const char* ms = nullptr;
    const char* me = nullptr;
    TestRunner(re, budget).StdEntry(entry.View().data(), text.size(), ms, me);
    if (ms == nullptr) return {0, 0};
    return {static_cast<int>(ms - entry.View().data()) + 1, static_cast<int>(me - ms)};
}

// The budget that sends every search to the reverse automaton after its
// first run.
inline constexpr TMatchRunner::Budget ReverseAtOnce{0, 0};

// The component's own match on a text handed over as the lookup hands an
// entry (MatchEntry): its bytes with their size, a zero byte and the
// padding after them, so that the factor's pass takes the size.
inline std::pair<int, int> ViewMatch(const TAWKStr& re, const std::string& text)
{
    const TPaddedEntry entry(text);
    std::int32_t pos = 0, len = 0;
    re.MatchEntry(entry.View(), pos, len);
    return {pos, len};
}

// The other ways to the match that give other than Want, each named with
// what it gave: the text as an entry, the reverse pass at once, and both;
// empty when they all agree.
inline std::string PathsThatDisagree(const TAWKStr& re, const std::string& text,
                                     std::pair<int, int> Want)
{
    std::string out;
    const auto check = [&](const char* way, std::pair<int, int> got) {
        if (got != Want)
            out += std::string(way) + " gave {" + std::to_string(got.first) + ", " +
                   std::to_string(got.second) + "}; ";
    };
    check("as an entry", ViewMatch(re, text));
    check("reverse pass", RunnerMatch(re, text, ReverseAtOnce));
    check("reverse pass as an entry", RunnerEntryMatch(re, text, ReverseAtOnce));
    return out;
}
