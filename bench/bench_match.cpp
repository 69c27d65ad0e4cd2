// The main window's fuzzy lookup, measured beside three peer engines in the
// same run:
//   AssignCached  assigning a fuzzy query that is already in the cache
//   Compile       compiling a new fuzzy query (a fresh component each time)
//   Scan          Match on every entry of a generated list (100,000 and
//                 1,000,000 entries, CP932, 5-80 bytes) whose last entry is
//                 the query itself (the needle at the end), as the window's
//                 lookup does when only the last entry matches; the number
//                 of matching entries is printed as a counter and must
//                 agree across engines.
//   Scan/grep     grep -E as a whole process over the same entries (a file)
//                 with the same widened pattern (see GrepFiles)
//   Floor         the same entries visited once each (strlen per entry), and
//                 every byte read once (memchr over one buffer of them all)
//   Pass          the query's required factor looked for in every entry of
//                 the 1,000,000 as Scan/qcard's entries are handed over, and
//                 nothing else: what any answer after the pass starts from
//   Enter         the window's fuzzy Enter on 100,000 entries with the query
//                 cached: flag write, assignment, Match until the last entry.
// Before the runs the heap held by a component whose cache is full of
// typical fuzzy queries is measured. After the runs one table per goal is
// printed (each figure the median of the repetitions), then the ratios of
// every run.
// Peers get the same widened pattern: PCRE2 (JIT) and RE2 (longest match)
// over the entries converted to UTF-8, Oniguruma (its Shift-JIS encoding)
// over the CP932 entries themselves. After the runs a table of ratios
// (q_card time / peer time) is printed: below 1 means q_card is faster.
#include "bench/entry_gen.h"
#include "bench/fresh_compile.h"
#include "bench/median_reporter.h"
#include "entries/light_strings.h"
#include "platform/encoding.h"
#include "regexp/awk_str.h"
#include "search/search.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <oniguruma.h>
#include <pcre2.h>
#include <re2/re2.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Query {
    const char* Label;
    const char* Utf8;
};

const Query Queries[] = {
    {"gaido", "がいど"},
    {"gaido_halfwidth", "ｶﾞｲﾄﾞ"},
    {"ABC", "ABC"},
    {"party", "パーティー"},
    {"tokyo_tower", "東京タワー"},
    {"mixed10", "Tel東京タワーあ1"},  // ten characters, ASCII and Japanese
};

const std::size_t ListSizes[] = {100000, 1000000};
constexpr std::size_t EnterEntries = 100000;

// The query as the window compiles it: the preprocessor's widened text.
std::string Widened(const std::string& cp932)
{
    TAWKStr re;
    re.SetUseFuzzyCharDic(true);
    re.SetRegExp(cp932);
    return re.ProcessedRegExp();
}

// The entries as the window holds them: a list loaded from the lines'
// text, the entries in its blocks one after another, each followed by its
// zero byte and the list's padding (Cp932 views them). The peers get the
// same entries converted to UTF-8, one after another in one buffer of
// their own (Utf8 views them), so that every engine reads memory laid out
// alike.
struct Lists {
    TLightStrings List;
    std::vector<std::string_view> Cp932, Utf8;
    std::string Utf8Bytes;
};

const Lists& ListOf(std::size_t n)
{
    static std::map<std::size_t, std::unique_ptr<Lists>> lists;
    auto it = lists.find(n);
    if (it == lists.end()) {
        auto l = std::make_unique<Lists>();
        std::string text;
        std::vector<std::size_t> ends;
        for (const std::string& e : GenerateEntries(n)) {
            text += e;
            text += "\r\n";
            l->Utf8Bytes += Cp932ToUtf8(e);
            ends.push_back(l->Utf8Bytes.size());
        }
        l->List.SetText(text);
        for (std::int32_t i = 0; i < l->List.Count(); ++i) l->Cp932.push_back(l->List.View(i));
        for (std::size_t i = 0, from = 0; i < ends.size(); from = ends[i++])
            l->Utf8.push_back(std::string_view(l->Utf8Bytes).substr(from, ends[i] - from));
        it = lists.emplace(n, std::move(l)).first;
    }
    return *it->second;
}

// A query as an entry of its own list (its bytes padded as the list pads
// them), to be matched last: the needle at the end.
class NeedleEntry {
public:
    explicit NeedleEntry(const std::string& q) { FList.Add(q); }
    std::string_view View() const { return FList.View(0); }
    const TLightStrings& List() const { return FList; }

private:
    TLightStrings FList;
};

// --- Peers -----------------------------------------------------------------

struct Pcre2 {
    pcre2_code* Code = nullptr;
    pcre2_match_data* Data = nullptr;
    explicit Pcre2(const std::string& utf8)
    {
        int err = 0;
        PCRE2_SIZE off = 0;
        Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(), PCRE2_UTF,
                             &err, &off, nullptr);
        if (Code == nullptr) throw std::runtime_error("pcre2_compile failed");
        if (pcre2_jit_compile(Code, PCRE2_JIT_COMPLETE) != 0)
            throw std::runtime_error("pcre2_jit_compile failed");
        Data = pcre2_match_data_create_from_pattern(Code, nullptr);
    }
    ~Pcre2()
    {
        pcre2_match_data_free(Data);
        pcre2_code_free(Code);
    }
    bool Match(std::string_view s) const
    {
        return pcre2_jit_match(Code, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), 0, 0, Data,
                               nullptr) >= 0;
    }
};

std::unique_ptr<RE2> MakeRe2(const std::string& utf8)
{
    RE2::Options o;
    o.set_longest_match(true);
    o.set_log_errors(false);
    auto re = std::make_unique<RE2>(utf8, o);
    if (!re->ok()) throw std::runtime_error("RE2: " + re->error());
    return re;
}

bool Re2Match(const RE2& re, std::string_view s)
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
        if (onig_new(&Reg, p, p + cp932.size(), ONIG_OPTION_NONE, ONIG_ENCODING_SJIS,
                     ONIG_SYNTAX_DEFAULT, &info) != ONIG_NORMAL)
            throw std::runtime_error("onig_new failed");
    }
    ~Onig()
    {
        onig_region_free(Region, 1);
        onig_free(Reg);
    }
    bool Match(std::string_view s) const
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
    TimeFreshCompile(state, q, true);
}

void CompilePcre2(benchmark::State& state, std::string utf8)
{
    for (auto _ : state) benchmark::DoNotOptimize(Pcre2(utf8).Code);
}

void CompileRe2(benchmark::State& state, std::string utf8)
{
    for (auto _ : state) benchmark::DoNotOptimize(MakeRe2(utf8).get());
}

void CompileOnig(benchmark::State& state, std::string cp932)
{
    for (auto _ : state) benchmark::DoNotOptimize(Onig(cp932).Reg);
}

template <class MatchFn>
void ScanLoop(benchmark::State& state, const std::vector<std::string_view>& list,
              std::string_view needle, MatchFn match)
{
    std::size_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (std::string_view e : list) matches += match(e) ? 1 : 0;
        matches += match(needle) ? 1 : 0;
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (list.size() + 1)));
}

// The entries as the window passes them: each entry of the list with its
// length (MatchEntry).
void ScanQcard(benchmark::State& state, std::string q, std::size_t n)
{
    TAWKStr re;
    re.SetUseFuzzyCharDic(true);
    re.SetRegExp(q);
    const NeedleEntry needle(q);
    ScanLoop(state, ListOf(n).Cp932, needle.View(), [&](std::string_view e) {
        std::int32_t pos = 0, len = 0;
        return re.MatchEntry(e, pos, len) != 0;
    });
}

// The required factor's pass alone on every entry (each needle found is
// compared, no automaton runs), for a query that has a factor.
void PassQcard(benchmark::State& state, std::string q, std::size_t n)
{
    TAWKStr re;
    re.SetUseFuzzyCharDic(true);
    re.SetRegExp(q);
    const TMatchFactor* factor = re.CurrentFactor();
    if (factor == nullptr) {
        state.SkipWithError("the query has no required factor");
        return;
    }
    const NeedleEntry needle(q);
    ScanLoop(state, ListOf(n).Cp932, needle.View(), [&](std::string_view e) {
        return factor->FindPadded(reinterpret_cast<const unsigned char*>(e.data()), e.size()) !=
               nullptr;
    });
}

void ScanPcre2(benchmark::State& state, std::string utf8, std::size_t n, std::string needle)
{
    const Pcre2 re(utf8);
    ScanLoop(state, ListOf(n).Utf8, needle, [&](std::string_view e) { return re.Match(e); });
}

void ScanRe2(benchmark::State& state, std::string utf8, std::size_t n, std::string needle)
{
    const auto re = MakeRe2(utf8);
    ScanLoop(state, ListOf(n).Utf8, needle, [&](std::string_view e) { return Re2Match(*re, e); });
}

void ScanOnig(benchmark::State& state, std::string cp932, std::size_t n, std::string needle)
{
    const Onig re(cp932);
    ScanLoop(state, ListOf(n).Cp932, needle, [&](std::string_view e) { return re.Match(e); });
}

// grep gets the entries and the needle as UTF-8 files with LF, and the
// widened pattern converted to UTF-8, run with LC_ALL=C. grep has no code
// page 932 locale to read the CP932 bytes as characters (in the C locale a
// match could begin at a trail byte); over UTF-8, byte matching equals
// character matching for these patterns, since they hold only characters,
// groups and alternations and UTF-8 never shows a character's bytes inside
// another's. The counts printed beside the runs show that grep finds the
// same entries; the C locale is grep's fastest.
class GrepFiles {
public:
    static GrepFiles& Get()
    {
        static GrepFiles g;
        return g;
    }
    ~GrepFiles() { std::filesystem::remove_all(FDir); }
    // The file of the first n entries, written once.
    const std::string& List(std::size_t n)
    {
        auto it = FLists.find(n);
        if (it == FLists.end()) {
            std::string text;
            for (std::string_view e : ListOf(n).Utf8) {
                text += e;  // appended apart: g++ 12 warns falsely on e + "\n"
                text += '\n';
            }
            it = FLists.emplace(n, Write("list" + std::to_string(n), text)).first;
        }
        return it->second;
    }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = FDir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

private:
    GrepFiles()
    {
        char tmpl[] = "/tmp/qc_bench_grep_XXXXXX";
        FDir = mkdtemp(tmpl);
    }
    std::string FDir;
    std::map<std::size_t, std::string> FLists;
};

// Runs grep with Args and its output to Out (a file), and waits for it.
int RunGrep(const std::vector<std::string>& Args, const char* Out)
{
    std::vector<char*> argv;
    for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    char locale[] = "LC_ALL=C";
    char* envp[] = {locale, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, Out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, "grep", &actions, nullptr, argv.data(), envp) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

void ScanGrep(benchmark::State& state, std::string label, std::string widenedUtf8, std::size_t n,
              std::string needle)
{
    GrepFiles& files = GrepFiles::Get();
    const std::string pattern = files.Write(label + ".pattern", widenedUtf8 + "\n");
    const std::string needleFile = files.Write(label + ".needle", needle + "\n");
    // -c -h: a count per file, no names; the sum is the matching entries.
    const std::vector<std::string> args{"grep", "-c",    "-h",          "-E",
                                        "-f",   pattern, files.List(n), needleFile};
    const std::string counts = files.Write(label + ".counts", "");
    RunGrep(args, counts.c_str());
    std::ifstream in(counts);
    double matches = 0;
    for (double c = 0; in >> c;) matches += c;
    // Into a file: grep takes output to /dev/null as -q and stops at the
    // first match.
    for (auto _ : state) benchmark::DoNotOptimize(RunGrep(args, counts.c_str()));
    state.counters["matches"] = matches;
}

// The floors: every entry visited once, as the lookup visits them, and every
// byte read once, from one buffer that holds them all.
void FloorEntries(benchmark::State& state, std::size_t n)
{
    const std::vector<std::string_view>& list = ListOf(n).Cp932;
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (std::string_view e : list) bytes += std::strlen(e.data());
        benchmark::DoNotOptimize(bytes);
    }
}

void FloorBuffer(benchmark::State& state, std::size_t n)
{
    std::string all;
    for (std::string_view e : ListOf(n).Cp932) {
        all += e;
        all += '\0';
    }
    for (auto _ : state) benchmark::DoNotOptimize(std::memchr(all.data(), 0x01, all.size()));
}

// The window's fuzzy Enter with the query already cached: its search (the
// flag write, which assigns the previous text again, and the assignment),
// then the lookup entry by entry until one matches: here the last of
// 100,000.
void EnterQcard(benchmark::State& state, std::string q)
{
    const TLightStrings& list = ListOf(EnterEntries).List;
    const NeedleEntry needle(q);
    const TSearchKind fuzzy{TSearchMode::Pattern, true};
    TAWKStr re;
    TSearch search(re);
    search.Assign(q, fuzzy, nullptr);
    std::size_t found = 0;
    for (auto _ : state) {
        search.Assign(q, fuzzy, nullptr);
        const std::optional<TEntryHit> hit = search.Find(list, 0);
        found =
            hit ? static_cast<std::size_t>(hit->Index)
                : static_cast<std::size_t>(list.Count()) + (search.Find(needle.List(), 0) ? 0 : 1);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found_at"] = static_cast<double>(found);
}

// --- The cache's memory ------------------------------------------------------

// Typical fuzzy queries of a lookup list: names, places, words in kana of
// both widths, katakana loan words, mixed ASCII. がいど and ｶﾞｲﾄﾞ widen to one
// key, so these 30 texts make the 29 keys that fill the cache.
const char* const TypicalQueries[] = {
    "がいど",
    "ｶﾞｲﾄﾞ",
    "ABC",
    "パーティー",
    "東京タワー",
    "Tel東京タワーあ1",
    "とうきょうとちよだく",
    "ヴァイオリン教室",
    "ｶﾞｯｺｳ ﾉ ｼｭｸﾀﾞｲ",
    "やまだたろう",
    "さとう",
    "メールアドレス",
    "でんわばんごう",
    "090-1234",
    "info@",
    "コーヒー",
    "しんじゅくえき",
    "ﾊﾟｽﾜｰﾄﾞ",
    "ぎんこう",
    "びょういん",
    "レストラン",
    "しゅくだい",
    "ちゅうおうく",
    "ファックス",
    "じゅうしょ",
    "Windows",
    "おおさか",
    "プリンター",
    "ざいこ",
    "きっさてん",
};

// Heap bytes held by one component after its cache was filled (the
// component itself and its empty-pattern entry included).
std::size_t CacheHeapBytes()
{
    const std::size_t before = mallinfo2().uordblks;
    auto re = std::make_unique<TAWKStr>();
    re->SetUseFuzzyCharDic(true);
    for (const char* q : TypicalQueries) re->SetRegExp(Utf8ToCp932(q));
    const std::size_t after = mallinfo2().uordblks;
    if (re->CacheCount() != re->DFACacheMax())
        throw std::runtime_error("the typical queries do not fill the cache");
    return after - before;
}

// --- Tables ------------------------------------------------------------------

// Prints the goal tables and the ratios q_card / peer at the end, from
// each run's median.
class RatioReporter : public TMedianReporter {
public:
    void PrintScanGoal() const
    {
        const double entryFloor = Time("Floor/entries/1000000"),
                     bufferFloor = Time("Floor/buffer/1000000");
        std::printf(
            "\nGoal 1: fuzzy lookup over 1,000,000 entries, needle at the end (median ms)\n");
        std::printf("%-16s %9s %9s %9s %9s %8s %8s %8s %8s %11s\n", "query", "q_card", "grep -E",
                    "PCRE2", "RE2", "/grep", "/PCRE2", "/RE2", "/floor", "pass/floor");
        double logSum = 0, worstGrep = 0, worstFloor = 0;
        int n = 0;
        for (const Query& q : Queries) {
            const std::string tail = std::string(q.Label) + "/1000000";
            const double t = Time("Scan/qcard/" + tail), g = Time("Scan/grep/" + tail);
            const double p = Time("Scan/pcre2jit/" + tail), r = Time("Scan/re2longest/" + tail);
            if (t <= 0 || g <= 0 || p <= 0 || r <= 0 || entryFloor <= 0) continue;
            std::printf("%-16s %9.1f %9.1f %9.1f %9.1f %8.2f %8.2f %8.2f %8.2f", q.Label, t * 1e3,
                        g * 1e3, p * 1e3, r * 1e3, t / g, t / p, t / r, t / entryFloor);
            if (const double f = Time("Pass/qcard/" + tail); f > 0)
                std::printf(" %11.2f", f / entryFloor);
            std::printf("\n");
            logSum += std::log(t / p);
            worstGrep = std::max(worstGrep, t / g);
            worstFloor = std::max(worstFloor, t / entryFloor);
            ++n;
        }
        std::printf(
            "floors: every entry visited once (strlen each) %.1f ms, every byte read once (memchr) "
            "%.1f ms\n",
            entryFloor * 1e3, bufferFloor * 1e3);
        if (n > 0)
            std::printf(
                "q_card / grep -E at most %.2f (goal < 1); q_card / PCRE2-JIT geometric mean %.2f "
                "(goal <= 0.5); q_card / entry floor at most %.2f (goal <= 2.5)\n",
                worstGrep, std::exp(logSum / n), worstFloor);
    }
    void PrintGoals(std::size_t cacheBytes) const
    {
        PrintScanGoal();
        std::printf(
            "\nGoal 2: a new fuzzy query (preprocess + compile) and a cached one (median)\n");
        std::printf("%-16s %12s %12s %10s %14s\n", "query", "q_card us", "RE2 us", "ratio",
                    "cached us");
        for (const Query& q : Queries) {
            const double t = Time(std::string("Compile/qcard/") + q.Label);
            const double r = Time(std::string("Compile/re2longest/") + q.Label);
            const double c = Time(std::string("AssignCached/qcard/") + q.Label);
            if (t <= 0 || r <= 0) continue;
            std::printf("%-16s %12.2f %12.2f %10.2f %14.3f\n", q.Label, t * 1e6, r * 1e6, t / r,
                        c * 1e6);
        }
        std::printf("goal: ratio <= 1.0 for the 10-character query (mixed10); cached < 1 us\n");

        std::printf("\nGoal 5: the compiled-pattern cache full of typical fuzzy queries\n");
        std::printf(
            "heap held by one component after %zu typical queries (a full cache): %.2f MB (goal < "
            "5 MB)\n",
            std::size(TypicalQueries), static_cast<double>(cacheBytes) / (1024.0 * 1024.0));

        std::printf(
            "\nGoal 6: fuzzy Enter, cached, on 100,000 entries, the last one matching (median)\n");
        std::printf("%-16s %12s %12s\n", "query", "ms", "frames");
        for (const Query& q : Queries) {
            const double t = Time(std::string("Enter/qcard/") + q.Label);
            if (t > 0) std::printf("%-16s %12.2f %12.2f\n", q.Label, t * 1e3, t / (1.0 / 60.0));
        }
        std::printf("goal: within one frame (16.7 ms at 60 Hz)\n");
    }
    void PrintRatios() const
    {
        std::printf("\nq_card time / peer time, every run (below 1: q_card is faster)\n");
        std::printf("%-44s %10s %10s %10s %10s\n", "work", "PCRE2-JIT", "RE2-long", "Onig-SJIS",
                    "grep -E");
        for (const auto& [name, v] : samples) {
            const std::string prefix = "qcard/";
            const auto at = name.find(prefix);
            if (at == std::string::npos) continue;
            const std::string head = name.substr(0, at), tail = name.substr(at + prefix.size());
            if (head == "Enter/" || head == "Pass/")
                continue;  // no peer does the window's Enter or has the pass
            std::printf("%-44s", (head + tail).c_str());
            for (const char* peer : {"pcre2jit/", "re2longest/", "onigsjis/", "grep/"}) {
                const double p = Time(head + peer + tail);
                if (p <= 0)
                    std::printf(" %10s", "-");
                else
                    std::printf(" %10.2f", Time(name) / p);
            }
            std::printf("\n");
        }
    }
};

void RegisterAll()
{
    for (std::size_t n : ListSizes) {
        const std::string N = std::to_string(n);
        benchmark::RegisterBenchmark(("Floor/entries/" + N).c_str(), FloorEntries, n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Floor/buffer/" + N).c_str(), FloorBuffer, n)
            ->Unit(benchmark::kMillisecond);
    }
    for (const Query& q : Queries) {
        const std::string cp932 = Utf8ToCp932(q.Utf8);
        const std::string widened = Widened(cp932);
        const std::string widenedUtf8 = Cp932ToUtf8(widened);
        const std::string L = q.Label;
        // A cached assignment is compared with each peer's compile, the work
        // it saves.
        benchmark::RegisterBenchmark(("AssignCached/qcard/" + L).c_str(), AssignCached, cp932);
        benchmark::RegisterBenchmark(("AssignCached/pcre2jit/" + L).c_str(), CompilePcre2,
                                     widenedUtf8);
        benchmark::RegisterBenchmark(("AssignCached/re2longest/" + L).c_str(), CompileRe2,
                                     widenedUtf8);
        benchmark::RegisterBenchmark(("AssignCached/onigsjis/" + L).c_str(), CompileOnig, widened);
        benchmark::RegisterBenchmark(("Compile/qcard/" + L).c_str(), CompileQcard, cp932);
        benchmark::RegisterBenchmark(("Compile/pcre2jit/" + L).c_str(), CompilePcre2, widenedUtf8);
        benchmark::RegisterBenchmark(("Compile/re2longest/" + L).c_str(), CompileRe2, widenedUtf8);
        benchmark::RegisterBenchmark(("Compile/onigsjis/" + L).c_str(), CompileOnig, widened);
        for (std::size_t n : ListSizes) {
            std::string N = "/";
            N += std::to_string(n);  // appended, not "/" + ...: g++ 12 warns falsely
            auto unit = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
            unit(
                benchmark::RegisterBenchmark(("Scan/qcard/" + L + N).c_str(), ScanQcard, cp932, n));
            unit(benchmark::RegisterBenchmark(("Scan/pcre2jit/" + L + N).c_str(), ScanPcre2,
                                              widenedUtf8, n, std::string(q.Utf8)));
            unit(benchmark::RegisterBenchmark(("Scan/re2longest/" + L + N).c_str(), ScanRe2,
                                              widenedUtf8, n, std::string(q.Utf8)));
            unit(benchmark::RegisterBenchmark(("Scan/onigsjis/" + L + N).c_str(), ScanOnig, widened,
                                              n, cp932));
            benchmark::RegisterBenchmark(("Scan/grep/" + L + N).c_str(), ScanGrep, L + N.substr(1),
                                         widenedUtf8, n, std::string(q.Utf8))
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark(("Pass/qcard/" + L + "/1000000").c_str(), PassQcard, cp932,
                                     1000000)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Enter/qcard/" + L).c_str(), EnterQcard, cp932)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::size_t cacheBytes = CacheHeapBytes();
    RegisterAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintGoals(cacheBytes);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
