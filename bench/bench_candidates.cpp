// The candidates shown while typing: the first ten entries that Enter would
// find, for a new text, over 100,000 and 1,000,000 generated entries, as
// the window finds them (a new compile in the candidates' own component,
// then slices of TCandidateFeed's size until the tenth hit or the end):
//   plain    «Tel» (common), «zz-not-there» (no entry: the whole list)
//   fuzzy    «がいど» (common), «東京タワー» (rare: the whole list nearly)
//   romaji   «k» (the largest expansion), «ga», «toukyou»; the expansion is
//            included: from the memo for one and two letters (the warm-up
//            makes them once the item is checked), libmigemo's own for a
//            longer query
// After the runs a table gives the medians against the goals: one frame
// (16 ms) at 100,000 entries, 50 ms at 1,000,000.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/entry_gen.h"
#include "bench/median_reporter.h"
#include "bench/romaji_fixture.h"
#include "entries/light_strings.h"
#include "platform/encoding.h"
#include "romaji/migemo_session.h"
#include "romaji/romaji_expander.h"
#include "search/candidates.h"

namespace {

// TCandidateFeed::SliceEntries (app/, which this program does not link).
constexpr std::int32_t SliceEntries = 20000;
const std::size_t ListSizes[] = {100000, 1000000};

struct Query {
    const char* Label;
    const char* Text;  // UTF-8
    TSearchKind Kind;
};
const Query Queries[] = {
    {"plain/Tel", "Tel", {TSearchMode::Plain, false}},
    {"plain/none", "zz-not-there", {TSearchMode::Plain, false}},
    {"fuzzy/gaido", "がいど", {TSearchMode::Pattern, true}},
    {"fuzzy/tokyo_tower", "東京タワー", {TSearchMode::Pattern, true}},
    {"romaji/k", "k", {TSearchMode::Romaji, false}},
    {"romaji/ga", "ga", {TSearchMode::Romaji, false}},
    {"romaji/toukyou", "toukyou", {TSearchMode::Romaji, false}},
};

const TLightStrings& ListOf(std::size_t n)
{
    static std::map<std::size_t, std::unique_ptr<TLightStrings>> lists;
    auto& list = lists[n];
    if (!list) {
        std::string text;
        for (const std::string& e : GenerateEntries(n)) (text += e) += "\r\n";
        list = std::make_unique<TLightStrings>();
        list->SetText(text);
    }
    return *list;
}

// What the window's expansion gives for a new text: the memo's for one and
// two letters, libmigemo's own for a longer one.
std::string PatternOf(const std::string& text, TSearchKind kind)
{
    if (kind.Mode != TSearchMode::Romaji) return text;
    return text.size() <= 2 ? Expander().Expand(text) : Session().Query(text);
}

void Candidates(benchmark::State& state, Query q, std::size_t n)
{
    const TLightStrings& list = ListOf(n);
    const std::string text = Utf8ToCp932(q.Text);
    std::size_t hits = 0;
    for (auto _ : state) {
        TCandidateSearch search;  // a new text: a new compile
        search.Start(text, PatternOf(text, q.Kind), q.Kind);
        while (!search.Step(list, SliceEntries)) {
        }
        hits = search.Hits().size();
    }
    state.counters["hits"] = static_cast<double>(hits);
}

std::string Name(const Query& q, std::size_t n)
{
    return std::string("Candidates/") + q.Label + "/" + std::to_string(n);
}

void PrintGoals(const TMedianReporter& r)
{
    std::printf("\nThe first ten candidates of a new text (median ms)\n");
    std::printf("%-20s %9s %9s %6s  %s\n", "query", "entries", "time", "goal", "judged");
    for (const Query& q : Queries)
        for (const std::size_t n : ListSizes) {
            const double t = r.Time(Name(q, n)) * 1e3;
            if (t <= 0) continue;  // not run
            const double goal = n <= 100000 ? 16 : 50;
            std::printf("%-20s %9zu %9.2f %6.0f  %s\n", q.Label, n, t, goal,
                        t <= goal ? "met" : "NOT met");
        }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::string why = Expander().Unavailable();
    if (why.empty()) Expander().Prepare();
    for (const Query& q : Queries) {
        if (q.Kind.Mode == TSearchMode::Romaji && !why.empty()) continue;
        for (const std::size_t n : ListSizes)
            benchmark::RegisterBenchmark(Name(q, n).c_str(), Candidates, q, n)
                ->Unit(benchmark::kMillisecond);
    }
    if (!why.empty()) std::fprintf(stderr, "bench_candidates: romaji left out: %s\n", why.c_str());
    TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintGoals(reporter);
    benchmark::Shutdown();
    return 0;
}
