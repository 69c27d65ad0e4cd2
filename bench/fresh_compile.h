// A new compile as a benchmark iteration: a fresh component (made and freed
// outside the timing, so nothing is cached), the flag set, then the pattern
// assigned. Used only in bench/.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "regexp/awk_str.h"

inline void TimeFreshCompile(benchmark::State& state, const std::string& pattern, bool fuzzy)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto re = std::make_unique<TAWKStr>();
        re->SetUseFuzzyCharDic(fuzzy);
        state.ResumeTiming();
        re->SetRegExp(pattern);
        benchmark::DoNotOptimize(re->CurrentIndex());
        state.PauseTiming();
        re.reset();
        state.ResumeTiming();
    }
}
