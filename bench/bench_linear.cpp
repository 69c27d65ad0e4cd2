// Texts and patterns chosen to make a search restart at every position, and
// what they cost per megabyte of text:
//   Regex  `a*d|c` (plain and widened) on «a» x N followed by «c»; the
//          widened `.*d|c` on one entry of 80,000 «a» and a «c»; literals of
//          4,001, 5,001 and 10,001 characters («a» x (L - 1) then «b») over
//          1 MB of «a»
//   Plain  the window's plain search for «x» x K followed by «y» in one
//          entry of «x» only (K = 100, 1,000, 10,000)
// A search whose cost grows with the square of the text shows a time per MB
// that grows with N; a linear one shows the same time per MB at every size.
// After the runs a table prints each case's median time and time per MB.
//
//   bench_linear           every case, texts up to 20 MB (the plain one 100 MB)
//   bench_linear --quick   texts of at most 80 KB for the restarting
//                          patterns and 1 MB for the plain search: what a
//                          search that restarts everywhere gets through
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "entries/light_strings.h"
#include "regexp/awk_str.h"

namespace {

constexpr double MB = 1024.0 * 1024.0;

struct Case {
    std::string Name;
    double TextBytes;
};
std::vector<Case> Cases;

void RegexCase(benchmark::State& state, std::string pattern, bool fuzzy, std::string text,
               std::int32_t wantPos)
{
    TAWKStr re;
    re.SetUseFuzzyCharDic(fuzzy);
    re.SetRegExp(pattern);
    std::int32_t pos = 0, len = 0;
    for (auto _ : state) {
        re.Match(text, pos, len);
        benchmark::DoNotOptimize(pos);
    }
    if (pos != wantPos) state.SkipWithError("unexpected match position");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void PlainCase(benchmark::State& state, std::size_t entryBytes, std::size_t needleX)
{
    TLightStrings list;
    list.Add(std::string(entryBytes, 'x'));
    const std::string needle = std::string(needleX, 'x') + "y";
    bool found = true;
    for (auto _ : state) {
        std::int32_t index = 0, pos = 1;
        found = list.FindText(needle, index, pos);
        benchmark::DoNotOptimize(found);
    }
    if (found) state.SkipWithError("the needle was found");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * entryBytes));
}

void Add(const std::string& name, double textBytes, benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond);
    Cases.push_back({name, textBytes});
}

void RegisterAll(bool quick)
{
    std::vector<std::size_t> lengths{10000, 40000, 80000};
    if (!quick) {
        lengths.push_back(1 << 20);
        lengths.push_back(20 << 20);
    }
    for (bool fuzzy : {false, true}) {
        for (std::size_t n : lengths) {
            const std::string name =
                std::string("Regex/a*d|c") + (fuzzy ? "/fuzzy/" : "/") + std::to_string(n);
            const std::string text = std::string(n, 'a') + "c";
            Add(name, static_cast<double>(text.size()),
                benchmark::RegisterBenchmark(name.c_str(), RegexCase, "a*d|c", fuzzy, text,
                                             static_cast<std::int32_t>(n) + 1));
        }
    }
    {
        const std::string name = "Regex/.*d|c/fuzzy/80000";
        const std::string text = std::string(80000, 'a') + "c";
        Add(name, static_cast<double>(text.size()),
            benchmark::RegisterBenchmark(name.c_str(), RegexCase, ".*d|c", true, text, 80001));
    }
    if (!quick) {
        for (std::size_t literal : {4001, 5001, 10001}) {
            const std::string name = "Regex/literal" + std::to_string(literal) + "/1048576";
            Add(name, MB,
                benchmark::RegisterBenchmark(name.c_str(), RegexCase,
                                             std::string(literal - 1, 'a') + "b", false,
                                             std::string(1 << 20, 'a'), 0));
        }
    }
    const std::size_t entry = quick ? (1 << 20) : (100 << 20);
    for (std::size_t k : {100, 1000, 10000}) {
        const std::string name = "Plain/x" + std::to_string(k) + "y/" + std::to_string(entry);
        Add(name, static_cast<double>(entry),
            benchmark::RegisterBenchmark(name.c_str(), PlainCase, entry, k));
    }
}

void PrintTable(const TMedianReporter& reporter)
{
    std::printf("\nSearches that restart at every position (median)\n");
    std::printf("%-36s %12s %12s %14s\n", "case", "text bytes", "ms", "ms per MB");
    for (const Case& c : Cases) {
        const double t = reporter.Time(c.Name);
        if (t > 0)
            std::printf("%-36s %12.0f %12.2f %14.2f\n", c.Name.c_str(), c.TextBytes, t * 1e3,
                        t * 1e3 / (c.TextBytes / MB));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    bool quick = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    benchmark::Initialize(&argc, argv);
    RegisterAll(quick);
    TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter);
    benchmark::Shutdown();
    return 0;
}
