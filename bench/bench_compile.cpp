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
//   Refuse  the whole component (TAWKStr, fuzzy widening on) assigned a
//           short pattern that it refuses as too complex: the time until
//           the message, which the work bounds keep to a few milliseconds.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "naive_dfa.h"
#include "platform/encoding.h"
#include "regexp/awk_str.h"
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

// Short patterns whose automata would blow up: nested repeats (each "+"
// doubles its operand), a run of "." after a closure (the DFA remembers the
// last characters), closures of widened classes.
struct Refusal {
    const char* Label;
    std::string Utf8;
};

std::string NestedPlus(const char* Inner, int Levels)
{
    std::string p = Inner;
    for (int i = 0; i < Levels; ++i) p = "(" + p + "+)";
    return p;
}

const Refusal Refusals[] = {
    {"nested_plus_67", NestedPlus("a", 22)},
    {"nested_class_plus", NestedPlus("[a-z]", 18)},
    {"dot_run", ".*a" + std::string(20, '.')},
    {"closures_dots", "((a*)*b*)*[a-z]" + std::string(13, '.')},
    {"kana_closure_dots", "(.*[あ-ん])+" + std::string(14, '.')},
    {"ab_tail",
     "(a|b)*a(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)"},
};

void Refuse(benchmark::State& state, const Refusal& r)
{
    const std::string pattern = Utf8ToCp932(r.Utf8);
    TAWKStr re;
    re.SetUseFuzzyCharDic(true);
    for (auto _ : state) {
        try {
            re.SetRegExp(pattern);
            state.SkipWithError("compiled, not refused");
            break;
        } catch (const ERegExpParser&) {
        }
    }
    state.counters["pattern_bytes"] = static_cast<double>(pattern.size());
}

int Register()
{
    for (const Refusal& r : Refusals)
        benchmark::RegisterBenchmark(("Refuse/" + std::string(r.Label)).c_str(), Refuse, r)
            ->Unit(benchmark::kMillisecond);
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
