// The main window's fuzzy lookup, measured beside three peer engines in the
// same run:
//   AssignCached  assigning a fuzzy query that is already in the cache
//   Compile       compiling a new fuzzy query (a fresh component each time)
//   Scan          Match on every entry of a generated list (100,000 and
//                 1,000,000 entries, CP932, 5-80 bytes), as a search that
//                 finds nothing does; the number of matching entries is
//                 printed as a counter and must agree across engines.
// Peers get the same widened pattern: PCRE2 (JIT) and RE2 (longest match)
// over the entries converted to UTF-8, Oniguruma (its Shift-JIS encoding)
// over the CP932 entries themselves. After the runs a table of ratios
// (q_card time / peer time) is printed: below 1 means q_card is faster.
#include "bench/entry_gen.h"
#include "platform/encoding.h"
#include "regexp/components.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <benchmark/benchmark.h>
#include <oniguruma.h>
#include <pcre2.h>
#include <re2/re2.h>

#include <cstdio>
#include <unistd.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Query {
    const char* Label;
    const char* Utf8;
};

const Query Queries[] = {
    {"gaido", "がいど"},           {"gaido_halfwidth", "ｶﾞｲﾄﾞ"}, {"ABC", "ABC"},
    {"party", "パーティー"},       {"tokyo_tower", "東京タワー"},
    {"mixed10", "Tel東京タワーあ1"},  // ten characters, ASCII and Japanese
};

const std::size_t ListSizes[] = {100000, 1000000};

// The query as the window compiles it: the preprocessor's widened text.
std::string Widened(const std::string& cp932)
{
    TAWKStr re;
    re.SetUseFuzzyCharDic(true);
    re.SetRegExp(cp932);
    return re.CacheText(re.CurrentIndex());
}

struct Lists {
    std::vector<std::string> Cp932, Utf8;
};

const Lists& ListOf(std::size_t n)
{
    static std::map<std::size_t, Lists> lists;
    auto it = lists.find(n);
    if (it == lists.end()) {
        Lists l;
        l.Cp932 = GenerateEntries(n);
        for (const std::string& e : l.Cp932)
            l.Utf8.push_back(Cp932ToUtf8(e));
        it = lists.emplace(n, std::move(l)).first;
    }
    return it->second;
}

// --- Peers -----------------------------------------------------------------

struct Pcre2 {
    pcre2_code* Code = nullptr;
    pcre2_match_data* Data = nullptr;
    explicit Pcre2(const std::string& utf8)
    {
        int err = 0;
        PCRE2_SIZE off = 0;
        Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(), PCRE2_UTF, &err, &off,
                             nullptr);
        if (Code == nullptr)
            throw std::runtime_error("pcre2_compile failed");
        if (pcre2_jit_compile(Code, PCRE2_JIT_COMPLETE) != 0)
            throw std::runtime_error("pcre2_jit_compile failed");
        Data = pcre2_match_data_create_from_pattern(Code, nullptr);
    }
    ~Pcre2()
    {
        pcre2_match_data_free(Data);
        pcre2_code_free(Code);
    }
    bool Match(const std::string& s) const
    {
        return pcre2_jit_match(Code, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), 0, 0, Data, nullptr) >= 0;
    }
};

std::unique_ptr<RE2> MakeRe2(const std::string& utf8)
{
    RE2::Options o;
    o.set_longest_match(true);
    o.set_log_errors(false);
    auto re = std::make_unique<RE2>(utf8, o);
    if (!re->ok())
        throw std::runtime_error("RE2: " + re->error());
    return re;
}

bool Re2Match(const RE2& re, const std::string& s)
{
    re2::StringPiece m;
    return re.Match(s, 0, s.size(), RE2::UNANCHORED, &m, 1);
}

struct Onig {
    regex_t* Reg = nullptr;
    OnigRegion* Region = onig_region_new();
    explicit Onig(const std::string& cp932)
    {
        OnigErrorInfo info;
        const auto* p = reinterpret_cast<const OnigUChar*>(cp932.data());
        if (onig_new(&Reg, p, p + cp932.size(), ONIG_OPTION_NONE, ONIG_ENCODING_SJIS, ONIG_SYNTAX_DEFAULT,
                     &info) != ONIG_NORMAL)
            throw std::runtime_error("onig_new failed");
    }
    ~Onig()
    {
        onig_region_free(Region, 1);
        onig_free(Reg);
    }
    bool Match(const std::string& s) const
    {
        const auto* p = reinterpret_cast<const OnigUChar*>(s.data());
        return onig_search(Reg, p, p + s.size(), p, p + s.size(), Region, ONIG_OPTION_NONE) >= 0;
    }
};

// --- Benchmarks --------------------------------------------------------------

void AssignCached(benchmark::State& state, std::string q)
{
    TAWKStr re;
    re.SetUseFuzzyCharDic(true);
    re.SetRegExp(q);
    for (auto _ : state) {
        re.SetUseFuzzyCharDic(true);  // as the window does: flag, then pattern
        re.SetRegExp(q);
        benchmark::DoNotOptimize(re.CurrentIndex());
    }
}

void CompileQcard(benchmark::State& state, std::string q)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto re = std::make_unique<TAWKStr>();
        re->SetUseFuzzyCharDic(true);
        state.ResumeTiming();
        re->SetRegExp(q);
        benchmark::DoNotOptimize(re->CurrentIndex());
        state.PauseTiming();
        re.reset();
        state.ResumeTiming();
    }
}

void CompilePcre2(benchmark::State& state, std::string utf8)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Pcre2(utf8).Code);
}

void CompileRe2(benchmark::State& state, std::string utf8)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeRe2(utf8).get());
}

void CompileOnig(benchmark::State& state, std::string cp932)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Onig(cp932).Reg);
}

template <class MatchFn>
void ScanLoop(benchmark::State& state, const std::vector<std::string>& list, MatchFn match)
{
    std::size_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (const std::string& e : list)
            matches += match(e) ? 1 : 0;
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}

void ScanQcard(benchmark::State& state, std::string q, std::size_t n)
{
    TAWKStr re;
    re.SetUseFuzzyCharDic(true);
    re.SetRegExp(q);
    ScanLoop(state, ListOf(n).Cp932, [&](const std::string& e) {
        std::int32_t pos = 0, len = 0;
        return re.Match(e, pos, len) != 0;
    });
}

void ScanPcre2(benchmark::State& state, std::string utf8, std::size_t n)
{
    const Pcre2 re(utf8);
    ScanLoop(state, ListOf(n).Utf8, [&](const std::string& e) { return re.Match(e); });
}

void ScanRe2(benchmark::State& state, std::string utf8, std::size_t n)
{
    const auto re = MakeRe2(utf8);
    ScanLoop(state, ListOf(n).Utf8, [&](const std::string& e) { return Re2Match(*re, e); });
}

void ScanOnig(benchmark::State& state, std::string cp932, std::size_t n)
{
    const Onig re(cp932);
    ScanLoop(state, ListOf(n).Cp932, [&](const std::string& e) { return re.Match(e); });
}

// --- Ratios ------------------------------------------------------------------

// Collects each run's time per iteration and prints q_card / peer at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so that saved figures stay plain text.
    RatioReporter() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void PrintRatios() const
    {
        std::printf("\nq_card time / peer time (below 1: q_card is faster)\n");
        std::printf("%-44s %10s %10s %10s\n", "work", "PCRE2-JIT", "RE2-long", "Onig-SJIS");
        for (const auto& [name, t] : times) {
            const std::string prefix = "qcard/";
            const auto at = name.find(prefix);
            if (at == std::string::npos)
                continue;
            const std::string head = name.substr(0, at), tail = name.substr(at + prefix.size());
            std::printf("%-44s", (head + tail).c_str());
            for (const char* peer : {"pcre2jit/", "re2longest/", "onigsjis/"}) {
                const auto it = times.find(head + peer + tail);
                if (it == times.end() || it->second <= 0)
                    std::printf(" %10s", "-");
                else
                    std::printf(" %10.2f", t / it->second);
            }
            std::printf("\n");
        }
    }

private:
    std::map<std::string, double> times;
};

void RegisterAll()
{
    for (const Query& q : Queries) {
        const std::string cp932 = Utf8ToCp932(q.Utf8);
        const std::string widened = Widened(cp932);
        const std::string widenedUtf8 = Cp932ToUtf8(widened);
        const std::string L = q.Label;
        // A cached assignment is compared with each peer's compile, the work
        // it saves.
        benchmark::RegisterBenchmark(("AssignCached/qcard/" + L).c_str(), AssignCached, cp932);
        benchmark::RegisterBenchmark(("AssignCached/pcre2jit/" + L).c_str(), CompilePcre2, widenedUtf8);
        benchmark::RegisterBenchmark(("AssignCached/re2longest/" + L).c_str(), CompileRe2, widenedUtf8);
        benchmark::RegisterBenchmark(("AssignCached/onigsjis/" + L).c_str(), CompileOnig, widened);
        benchmark::RegisterBenchmark(("Compile/qcard/" + L).c_str(), CompileQcard, cp932);
        benchmark::RegisterBenchmark(("Compile/pcre2jit/" + L).c_str(), CompilePcre2, widenedUtf8);
        benchmark::RegisterBenchmark(("Compile/re2longest/" + L).c_str(), CompileRe2, widenedUtf8);
        benchmark::RegisterBenchmark(("Compile/onigsjis/" + L).c_str(), CompileOnig, widened);
        for (std::size_t n : ListSizes) {
            std::string N = "/";
            N += std::to_string(n);  // appended, not "/" + ...: g++ 12 warns falsely
            auto unit = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
            unit(benchmark::RegisterBenchmark(("Scan/qcard/" + L + N).c_str(), ScanQcard, cp932, n));
            unit(benchmark::RegisterBenchmark(("Scan/pcre2jit/" + L + N).c_str(), ScanPcre2, widenedUtf8, n));
            unit(benchmark::RegisterBenchmark(("Scan/re2longest/" + L + N).c_str(), ScanRe2, widenedUtf8, n));
            unit(benchmark::RegisterBenchmark(("Scan/onigsjis/" + L + N).c_str(), ScanOnig, widened, n));
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RegisterAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
