// Compile times of the engine's middle stages for typical fuzzy queries:
//   Parse   parser and parse tree (leaf interning and splitting)
//   NFA     parse + NFA
//   DFA     parse + NFA + DFA, the whole middle of a compile
//   Plain   parse + NFA + the plain subset construction (linear searches,
//           bit-vector sets; tests/support/naive_dfa), for comparison
// Each query is widened first as the window's fuzzy search widens it; the
// widened pattern's length and the automata's sizes are printed as counters.
// Also two long patterns that the size bounds must leave compiling: 65,540
// literal characters and the fuzzy expansion of 2,000 kana.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "naive_dfa.h"
#include "platform/encoding.h"
#include "regexp/dfa.h"
#include "regexp/fuzzy_dic.h"
#include "regexp/preprocessor.h"

namespace {

struct Query {
    const char* Label;
    const char* Utf8;
    bool Fuzzy;
};

const Query Queries[] = {
    {"gaido", "がいど", true},
    {"party", "パーティー", true},
    {"tokyo_tower", "東京タワー", true},
    {"mixed10", "Tel東京タワーあ1", true},
    {"address10", "とうきょうとちよだく", true},
    {"violin", "ヴァイオリン教室", true},
    {"halfwidth", "ｶﾞｯｺｳ ﾉ ｼｭｸﾀﾞｲ", true},
    {"regexp", "[あ-ん]+ー?(です|ます)", true},
    {"literal_65540", nullptr, false},
    {"fuzzy_2000_kana", nullptr, true},
};

std::string PatternOf(const Query& q)
{
    std::string text;
    if (q.Utf8 != nullptr) {
        text = Utf8ToCp932(q.Utf8);
    } else if (!q.Fuzzy) {
        text.assign(65540, 'a');
    } else {
        while (text.size() < 4000) text += Utf8ToCp932("かな");
    }
    if (!q.Fuzzy) return text;
    TREPreProcessor pre;
    pre.FuzzyCharDicList().push_back(&FuzzyCharDic());
    pre.SetUseFuzzyCharDic(true);
    pre.SetTargetRegExp(text);
    pre.Run();
    return pre.ProcessedRegExp();
}

void Parse(benchmark::State& state, const Query& q)
{
    const std::string pattern = PatternOf(q);
    for (auto _ : state) {
        TREParser parser(pattern);
        parser.Run();
        benchmark::DoNotOptimize(parser.ParseTree().HeadNode());
    }
    state.counters["pattern_bytes"] = static_cast<double>(pattern.size());
}

void NFA(benchmark::State& state, const Query& q)
{
    const std::string pattern = PatternOf(q);
    std::size_t states = 0;
    for (auto _ : state) {
        TREParser parser(pattern);
        parser.Run();
        TRE_NFA nfa(parser, RE_LineHeadCode, RE_LineTailCode);
        nfa.Run();
        states = nfa.StateList().size();
    }
    state.counters["nfa_states"] = static_cast<double>(states);
}

void DFA(benchmark::State& state, const Query& q)
{
    const std::string pattern = PatternOf(q);
    std::size_t states = 0;
    std::int64_t trans = 0;
    for (auto _ : state) {
        TREParser parser(pattern);
        parser.Run();
        TRE_NFA nfa(parser, RE_LineHeadCode, RE_LineTailCode);
        nfa.Run();
        TRE_DFA dfa(nfa);
        dfa.Build();
        states = dfa.StateList().size();
        trans = dfa.TransitionCount();
    }
    state.counters["dfa_states"] = static_cast<double>(states);
    state.counters["dfa_trans"] = static_cast<double>(trans);
}

void Plain(benchmark::State& state, const Query& q)
{
    const std::string pattern = PatternOf(q);
    for (auto _ : state) {
        TREParser parser(pattern);
        parser.Run();
        TRE_NFA nfa(parser, RE_LineHeadCode, RE_LineTailCode);
        nfa.Run();
        benchmark::DoNotOptimize(NaiveDFADump(nfa));
    }
}

int Register()
{
    for (const Query& q : Queries) {
        const std::string name = q.Label;
        benchmark::RegisterBenchmark(("Parse/" + name).c_str(), Parse, q)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("NFA/" + name).c_str(), NFA, q)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("DFA/" + name).c_str(), DFA, q)
            ->Unit(benchmark::kMicrosecond);
        if (q.Utf8 != nullptr)  // the plain construction is quadratic on the long ones
            benchmark::RegisterBenchmark(("Plain/" + name).c_str(), Plain, q)
                ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}

const int Registered = Register();

}  // namespace

BENCHMARK_MAIN();
