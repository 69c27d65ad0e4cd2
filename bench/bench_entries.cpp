// The entry list at the scale of a large personal list: 1,000,000 entries.
// Each figure is printed beside a plain system-level baseline measured in
// the same run, so the ratio is what to read:
//   LoadFromFile / SaveToFile      vs  read() / write() of the same bytes
//   Insert(0) + Delete(0)          (moves slot references only)
//   FindText with no match         vs  memchr over the same bytes, and
//                                      grep -F -i over the same file
//   ReadImportText (UTF-8)         vs  one iconv conversion of the whole text
//   WriteExportText (UTF-8)        vs  the same, the other way
//   AppendNewEntries, nothing new  (a hash set over 1,000,000 entries)
//   an import of N short new lines onto N entries, for N = 100,000 and
//   800,000: eight times the lines should take about eight times as long
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "bench/entry_gen.h"
#include "bench/median_reporter.h"
#include "entries/light_strings.h"
#include "entries/list_transfer.h"
#include "platform/encoding.h"
#include "platform/text_file.h"

namespace {

constexpr std::size_t EntryCount = 1000000;

struct Fixture {
    std::string dir, path;
    std::string bytes;
    TLightStrings list;
    Fixture()
    {
        char tmpl[] = "/tmp/qc_bench_XXXXXX";
        dir = mkdtemp(tmpl);
        path = dir + "/q_data.txt";
        for (const auto& e : GenerateEntries(EntryCount)) {
            bytes += e;
            bytes += "\r\n";
        }
        WriteWholeFile(path, bytes);
        list.LoadFromFile(path);
    }
    ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& F()
{
    static Fixture f;
    return f;
}

// A plain read of the file in one call. Two baselines: into memory the
// process already has (the allocator hands back the last iteration's), and
// into freshly mapped memory, which is what a load at start-up gets and
// pays page faults for.
void RawRead(benchmark::State& state, bool fresh)
{
    F();  // made once, outside the measure
    const std::size_t size = F().bytes.size();
    std::unique_ptr<char[]> reused(new char[size]);
    for (auto _ : state) {
        char* buf = reused.get();
        if (fresh)
            buf = static_cast<char*>(
                ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        int fd = ::open(F().path.c_str(), O_RDONLY);
        std::size_t done = 0;
        ssize_t r;
        while ((r = ::read(fd, buf + done, size - done)) > 0) done += static_cast<std::size_t>(r);
        ::close(fd);
        benchmark::DoNotOptimize(buf);
        if (fresh) ::munmap(buf, size);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
void BM_RawRead(benchmark::State& state)
{
    RawRead(state, false);
}
void BM_RawReadFreshMemory(benchmark::State& state)
{
    RawRead(state, true);
}

void BM_LoadFromFile(benchmark::State& state)
{
    F();  // made once, outside the measure
    for (auto _ : state) {
        TLightStrings l;
        l.LoadFromFile(F().path);
        benchmark::DoNotOptimize(l.Count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * F().bytes.size()));
    // The loaded list's memory per byte of the file.
    state.counters["memory_per_file_byte"] =
        static_cast<double>(F().list.MemoryBytes()) / static_cast<double>(F().bytes.size());
}

// A plain write of the same bytes to a new file, with the fsync and rename
// that make a save safe, so both sides do the same durable work.
void BM_RawWrite(benchmark::State& state)
{
    F();  // made once, outside the measure
    std::string out = F().dir + "/raw.txt";
    for (auto _ : state) {
        std::string tmp = out + ".tmp";
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(::write(fd, F().bytes.data(), F().bytes.size()));
        ::fsync(fd);
        ::close(fd);
        ::rename(tmp.c_str(), out.c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * F().bytes.size()));
}

void BM_SaveToFile(benchmark::State& state)
{
    F();  // made once, outside the measure
    std::string out = F().dir + "/saved.txt";
    for (auto _ : state) F().list.SaveToFile(out);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * F().bytes.size()));
}

void BM_InsertDeleteTop(benchmark::State& state)
{
    F();  // made once, outside the measure
    TLightStrings& l = F().list;
    for (auto _ : state) {
        l.Insert(0, "a new entry at the top");
        l.Delete(0);
    }
    state.counters["entries"] = static_cast<double>(l.Count());
}

void BM_MemchrScan(benchmark::State& state)
{
    F();  // made once, outside the measure
    // The same bytes visited entry by entry, as the search visits them.
    TLightStrings& l = F().list;
    for (auto _ : state) {
        std::size_t hits = 0;
        for (std::int32_t i = 0; i < l.Count(); ++i) {
            std::string_view e = l.View(i);
            hits += std::memchr(e.data(), 0x01, e.size()) != nullptr;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * F().bytes.size()));
}

// A search that finds nothing, for a text whose first bytes are rare
// ("zzq") or frequent ("abq": every candidate is compared in full).
void FindTextNoMatch(benchmark::State& state, const char* text)
{
    F();  // made once, outside the measure
    TLightStrings& l = F().list;
    for (auto _ : state) {
        std::int32_t index = 0, pos = 1;
        benchmark::DoNotOptimize(l.FindText(text, index, pos));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * F().bytes.size()));
}
void BM_FindTextNoMatch(benchmark::State& state)
{
    FindTextNoMatch(state, "zzq");
}
void BM_FindTextNoMatchCommonFirstByte(benchmark::State& state)
{
    FindTextNoMatch(state, "abq");
}

// The same search by grep as a whole process, over the same file.
void BM_GrepFixedIgnoreCase(benchmark::State& state)
{
    F();  // made once, outside the measure
    const std::string command = "grep -F -i -q zzq '" + F().path + "'";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * F().bytes.size()));
}

}  // namespace

// The list as a UTF-8 file with LF line ends, as an export writes it.
const std::string& Utf8Text()
{
    static const std::string text = [] {
        std::string cp932, utf8;
        for (char c : F().bytes)
            if (c != '\r') cp932 += c;
        TryCp932ToUtf8(cp932, utf8);
        return utf8;
    }();
    return text;
}

void BM_IconvUtf8ToCp932(benchmark::State& state)
{
    const std::string& text = Utf8Text();
    std::string out;
    for (auto _ : state) benchmark::DoNotOptimize(TryUtf8ToCp932(text, out));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ReadImportText(benchmark::State& state)
{
    const std::string& text = Utf8Text();
    for (auto _ : state) {
        TLightStrings lines;
        benchmark::DoNotOptimize(ReadImportText(text, TTextEncoding::Utf8, lines).Count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_IconvCp932ToUtf8(benchmark::State& state)
{
    const std::string& text = F().bytes;
    std::string out;
    for (auto _ : state) benchmark::DoNotOptimize(TryCp932ToUtf8(text, out));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_WriteExportText(benchmark::State& state)
{
    std::string text;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            WriteExportText(F().list, TTextEncoding::Utf8, TLineEnd::LF, text).Count);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * F().bytes.size()));
}

void BM_AppendNothingNew(benchmark::State& state)
{
    TLightStrings list, lines;
    list.SetText(F().bytes);
    lines.SetText(F().bytes);
    for (auto _ : state) benchmark::DoNotOptimize(AppendNewEntries(list, lines));
}

// `count` distinct lines of 13 bytes with their LF, as a word list holds.
std::string ShortLines(std::int64_t count, char tag)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * 13);
    char line[32];
    for (std::int64_t i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "%c-word%06lld\n", tag, static_cast<long long>(i));
        text += line;
    }
    return text;
}

// What `q_card --import` does with the lines in memory: read them from
// UTF-8, then append those the list does not hold to a list of as many
// entries.
void BM_ImportShortLines(benchmark::State& state)
{
    const std::string text = ShortLines(state.range(0), 'n');
    const std::string held = ShortLines(state.range(0), 'h');
    for (auto _ : state) {
        state.PauseTiming();
        TLightStrings list, lines;
        list.SetText(held);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ReadImportText(text, TTextEncoding::Utf8, lines).Count);
        benchmark::DoNotOptimize(AppendNewEntries(list, lines));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadFreshMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertDeleteTop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemchrScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindTextNoMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindTextNoMatchCommonFirstByte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepFixedIgnoreCase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IconvUtf8ToCp932)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadImportText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvCp932ToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteExportText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendNothingNew)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportShortLines)->Arg(100000)->Arg(800000)->Unit(benchmark::kMillisecond);

namespace {

// After the runs: each goal's figure beside its baseline (medians), the
// memory from the load's counter.
class GoalReporter : public TMedianReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        TMedianReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const bool sample = r.run_type == Run::RT_Iteration || r.aggregate_name == "median";
            if (sample && r.run_name.function_name == "BM_LoadFromFile" &&
                r.counters.count("memory_per_file_byte") != 0)
                FMemory = r.counters.at("memory_per_file_byte");
            // With --benchmark_report_aggregates_only only the medians come.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                FMedians[r.run_name.function_name] = r.GetAdjustedRealTime() * Seconds(r.time_unit);
        }
    }
    double Median(const std::string& name) const
    {
        const auto it = FMedians.find(name);
        return it != FMedians.end() ? it->second : Time(name);
    }
    void PrintGoals() const
    {
        struct Row {
            const char *What, *Figure, *Baseline, *Goal;
        };
        const Row rows[] = {
            {"save / raw safe write", "BM_SaveToFile", "BM_RawWrite", "<= 1.5"},
            {"load / raw read, fresh memory", "BM_LoadFromFile", "BM_RawReadFreshMemory",
             "no worse"},
            {"plain search / entry visit", "BM_FindTextNoMatch", "BM_MemchrScan", "no worse"},
        };
        std::printf("\nThe entry list, 1,000,000 entries (median ms)\n");
        std::printf("%-32s %10s %10s %8s %10s\n", "", "q_card", "baseline", "ratio", "goal");
        for (const Row& r : rows) {
            const double t = Median(r.Figure), b = Median(r.Baseline);
            if (t > 0 && b > 0)
                std::printf("%-32s %10.1f %10.1f %8.2f %10s\n", r.What, t * 1e3, b * 1e3, t / b,
                            r.Goal);
        }
        if (FMemory > 0)
            std::printf(
                "memory of the loaded list per byte of file: %.2f (goal: no worse than 1.35)\n",
                FMemory);
    }

private:
    double FMemory = 0;
    std::map<std::string, double> FMedians;  // seconds
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintGoals();
    benchmark::Shutdown();
    return 0;
}
