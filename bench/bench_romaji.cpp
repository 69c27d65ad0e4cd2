// Romaji search: the window's Enter with "ローマ字検索" checked, over 10,000
// and 100,000 entries, for a one-letter («k»), a two-letter («ka») and a
// word query («toukyou»), with and without the fuzzy widening:
//   Enter/first   libmigemo's expansion (no memo), a new compile (a fresh
//                 component), flag write and Match entry by entry until the
//                 last entry, the only one that matches
//   Enter/memo    the same with the expansion taken from the memo, which the
//                 warm-up fills with every one- and two-letter query once the
//                 item has been checked (and every query once it was typed)
//   Enter/repeat  Enter again on the same text: the memo and the compiled
//                 pattern in the component's cache
//   Compile       a new compile of the expansion alone (a fresh component),
//                 the largest patterns a user makes
//   FirstUse      opening the dictionary (the checks of its files included),
//                 and the same followed by the whole warm-up
//   Query         one query in the libmigemo child against the same query
//                 in this process: what the child's round trip costs
//   AtCaps        libmigemo's own time for one- and two-letter queries over
//                 generated dictionaries at the checks' caps: as many words
//                 under «k» (か, き, く, け, こ) as they let, of 4 kanji and
//                 of the longest word accepted
// The lists are generated entries (entry_gen.h) without a match for the
// query, the last one replaced by the query's own text. After the runs a
// table gives the medians against the goals: one frame (16 ms) at 10,000
// entries, 100 ms at 100,000.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "bench/entry_gen.h"
#include "bench/fresh_compile.h"
#include "bench/median_reporter.h"
#include "bench/romaji_fixture.h"
#include "entries/light_strings.h"
#include "regexp/awk_str.h"
#include "romaji/dictionary_check.h"
#include "romaji/migemo_child.h"
#include "romaji/migemo_session.h"
#include "romaji/romaji_expander.h"
#include "search/search.h"

namespace {

const char* const Queries[] = {"k", "ka", "toukyou"};
const std::size_t ListSizes[] = {10000, 100000};
// The query whose Enter the goal is judged on with its expansion from the
// memo: the warm-up has made those of one and two letters.
bool WarmedUp(const std::string& q)
{
    return q.size() <= 2;
}

std::string Pattern(const std::string& q)
{
    return Expander().Expand(q);
}

// Generated entries that the query does not match, then the query itself,
// as the window holds them: a list loaded from the lines' text.
const TLightStrings& ListFor(const std::string& q, bool fuzzy, std::size_t n)
{
    static std::map<std::tuple<std::string, bool, std::size_t>, std::unique_ptr<TLightStrings>>
        lists;
    auto& list = lists[{q, fuzzy, n}];
    if (list != nullptr) return *list;
    TAWKStr re;
    re.SetUseFuzzyCharDic(fuzzy);
    re.SetRegExp(Pattern(q));
    std::int32_t pos = 0, len = 0;
    std::string text;
    std::size_t count = 0;
    for (std::uint64_t seed = 932; count < n - 1; ++seed)
        for (const std::string& e : GenerateEntries(n, seed))
            if (count < n - 1 && re.Match(e, pos, len) == 0) {
                text += e;
                text += "\r\n";
                ++count;
            }
    text += q;
    list = std::make_unique<TLightStrings>();
    list->SetText(text);
    return *list;
}

// The window's lookup over the list: its search made from the expansion
// (flag write, assignment), then the entries in turn; the index found.
std::size_t Lookup(TAWKStr& re, const std::string& q, const std::string& pattern, bool fuzzy,
                   const TLightStrings& list)
{
    TSearch search(re);
    search.AssignPattern(q, pattern, {TSearchMode::Romaji, fuzzy});
    const std::optional<TEntryHit> hit = search.Find(list, 0);
    return static_cast<std::size_t>(hit ? hit->Index : list.Count());
}

enum class TExpansion { First, Memo, Repeat };

void Enter(benchmark::State& state, std::string q, bool fuzzy, std::size_t n, TExpansion how)
{
    const TLightStrings& list = ListFor(q, fuzzy, n);
    auto kept = std::make_unique<TAWKStr>();
    std::size_t found = 0;
    for (auto _ : state) {
        const std::string pattern =
            how == TExpansion::First ? Session().Query(q) : Expander().Expand(q);
        if (how == TExpansion::Repeat) {
            found = Lookup(*kept, q, pattern, fuzzy, list);
        } else {
            TAWKStr fresh;
            found = Lookup(fresh, q, pattern, fuzzy, list);
        }
    }
    if (found != n - 1) state.SkipWithError("the lookup did not find the last entry");
    state.counters["found_at"] = static_cast<double>(found);
}

void Compile(benchmark::State& state, std::string q, bool fuzzy)
{
    const std::string pattern = Expander().Expand(q);
    TimeFreshCompile(state, pattern, fuzzy);
    state.counters["pattern_bytes"] = static_cast<double>(pattern.size());
}

std::string CompileName(const std::string& q, bool fuzzy)
{
    return "Compile/" + q + (fuzzy ? "/fuzzy" : "/romaji");
}

void FirstUse(benchmark::State& state, bool warm)
{
    for (auto _ : state) {
        TRomajiExpander fresh(Expander().DictionaryPath());
        if (warm) {
            fresh.Prepare();
            while (!fresh.Warmed()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        benchmark::DoNotOptimize(fresh.Expand("toukyou"));
    }
}

// ---- the child's cost, and the caps ----------------------------------------

void Query(benchmark::State& state, bool child)
{
    static TMigemoChild inChild(Expander().DictionaryPath(), TRomajiDeadlines{});
    static const bool open = (inChild.AwaitOpen(), true);
    benchmark::DoNotOptimize(open);
    for (auto _ : state)
        benchmark::DoNotOptimize(child ? inChild.Query("toukyou") : Session().Query("toukyou"));
}

// A dictionary at the caps in a folder of its own, with Debian's tables:
// as many words of random level-1 kanji under «k» as the caps let
// (MaxMigemoWordsPerStart, MaxMigemoWordBytesPerStart), spread over か, き,
// く, け and こ, sixteen to a key. Checked as the window checks it.
std::string AtCapsDictionary(std::size_t wordKanji)
{
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("bench_romaji_caps_" + std::to_string(wordKanji));
    fs::create_directories(folder);
    const fs::path debian = fs::path(Expander().DictionaryPath()).parent_path();
    for (const char* table : MigemoTableFiles)
        fs::copy_file(debian / table, folder / table, fs::copy_options::overwrite_existing);
    std::mt19937 random(932);
    const unsigned char kana[] = {0xA9, 0xAB, 0xAD, 0xAF, 0xB1};  // か き く け こ
    std::string text;
    const std::uint64_t most =
        std::min(MaxMigemoWordsPerStart, MaxMigemoWordBytesPerStart / (2 * wordKanji));
    std::uint64_t words = 0;
    for (std::size_t key = 0; words < most; ++key) {
        text += {'\x82', static_cast<char>(kana[key % 5])};
        text += std::to_string(key);
        for (int i = 0; i < 16 && words < most; ++i, ++words) {
            text += '\t';
            for (std::size_t k = 0; k < wordKanji; ++k) {
                text += static_cast<char>(0x89 + random() % 15);
                text += static_cast<char>(0x40 + random() % 0x3F);
            }
        }
        text += '\n';
    }
    const fs::path dictionary = folder / "migemo-dict";
    std::ofstream(dictionary, std::ios::binary) << text;
    if (auto fault = CheckMigemoFiles(dictionary.string())) {
        std::fprintf(stderr, "bench_romaji: %s\n", fault->c_str());
        std::exit(1);
    }
    return dictionary.string();
}

void AtCaps(benchmark::State& state, std::size_t wordKanji, std::string q)
{
    static std::map<std::size_t, std::unique_ptr<TMigemoSession>> sessions;
    auto& session = sessions[wordKanji];
    if (!session) session = std::make_unique<TMigemoSession>(AtCapsDictionary(wordKanji));
    std::size_t bytes = 0;
    for (auto _ : state) bytes = session->Query(q).size();
    state.counters["pattern_bytes"] = static_cast<double>(bytes);
}

const std::size_t AtCapsKanji[] = {2, 3, 4, MaxMigemoWordBytes / 2};
const char* const AtCapsQueries[] = {"k", "ka", "ki"};

std::string AtCapsName(std::size_t kanji, const std::string& q)
{
    return "AtCaps/" + std::to_string(kanji) + "_kanji/" + q;
}

const char* Label(TExpansion how)
{
    return how == TExpansion::First ? "first" : how == TExpansion::Memo ? "memo" : "repeat";
}

std::string Name(const std::string& q, bool fuzzy, std::size_t n, TExpansion how)
{
    return "Enter/" + q + (fuzzy ? "/fuzzy/" : "/romaji/") + std::to_string(n) + "/" + Label(how);
}

void RegisterAll()
{
    for (const char* q : Queries)
        for (const bool fuzzy : {false, true})
            for (const std::size_t n : ListSizes)
                for (const TExpansion how :
                     {TExpansion::First, TExpansion::Memo, TExpansion::Repeat})
                    benchmark::RegisterBenchmark(Name(q, fuzzy, n, how).c_str(), Enter,
                                                 std::string(q), fuzzy, n, how)
                        ->Unit(benchmark::kMillisecond);
    for (const char* q : Queries)
        for (const bool fuzzy : {false, true})
            benchmark::RegisterBenchmark(CompileName(q, fuzzy).c_str(), Compile, std::string(q),
                                         fuzzy)
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FirstUse/open", FirstUse, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("FirstUse/open_and_warm_up", FirstUse, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("Query/child", Query, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Query/in_process", Query, false)->Unit(benchmark::kMicrosecond);
    for (const std::size_t kanji : AtCapsKanji)
        for (const char* q : AtCapsQueries)
            benchmark::RegisterBenchmark(AtCapsName(kanji, q).c_str(), AtCaps, kanji,
                                         std::string(q))
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
}

void PrintGoals(const TMedianReporter& r)
{
    std::printf("\nEnter with romaji search on, the last entry matching (median ms)\n");
    std::printf("%-9s %-7s %8s %9s %9s %9s %9s  %s\n", "query", "fuzzy", "entries", "first", "memo",
                "repeat", "goal", "judged");
    for (const char* q : Queries)
        for (const bool fuzzy : {false, true})
            for (const std::size_t n : ListSizes) {
                const double first = r.Time(Name(q, fuzzy, n, TExpansion::First)) * 1e3;
                const double memo = r.Time(Name(q, fuzzy, n, TExpansion::Memo)) * 1e3;
                const double repeat = r.Time(Name(q, fuzzy, n, TExpansion::Repeat)) * 1e3;
                const double goal = n <= 10000 ? 16 : 100;
                const double judged = WarmedUp(q) ? memo : first;
                if (judged <= 0) continue;  // not run
                std::printf("%-9s %-7s %8zu %9.2f %9.2f %9.2f %9.0f  %s (%s)\n", q,
                            fuzzy ? "on" : "off", n, first, memo, repeat, goal,
                            judged <= goal ? "met" : "NOT met", WarmedUp(q) ? "memo" : "first");
            }
    std::printf(
        "\nA new compile of the expansion alone (median ms; goal for the one-letter query: under "
        "10 ms)\n");
    for (const char* q : Queries)
        for (const bool fuzzy : {false, true}) {
            const double t = r.Time(CompileName(q, fuzzy)) * 1e3;
            if (t > 0)
                std::printf("%-9s %-7s %9.2f ms  %zu bytes\n", q, fuzzy ? "on" : "off", t,
                            Expander().Expand(q).size());
        }
    std::printf(
        "\nfirst use: opening the dictionary %.1f ms; with the warm-up of every one- and "
        "two-letter "
        "query %.1f ms (on a thread of its own in the window)\n",
        r.Time("FirstUse/open") * 1e3, r.Time("FirstUse/open_and_warm_up") * 1e3);
    std::printf("\none query («toukyou»): %.1f µs in the libmigemo child, %.1f µs in process\n",
                r.Time("Query/child") * 1e6, r.Time("Query/in_process") * 1e6);
    std::printf("\nlibmigemo at the caps (words under «k»; median ms, goal under 500)\n");
    for (const std::size_t kanji : AtCapsKanji)
        for (const char* q : AtCapsQueries) {
            const double t = r.Time(AtCapsName(kanji, q)) * 1e3;
            if (t > 0) std::printf("%3zu-kanji words  %-3s %9.1f ms\n", kanji, q, t);
        }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (const std::string why = Expander().Unavailable(); !why.empty()) {
        std::fprintf(stderr, "bench_romaji: %s\n", why.c_str());
        return 1;
    }
    Expander().Prepare();
    RegisterAll();
    TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintGoals(reporter);
    benchmark::Shutdown();
    return 0;
}
