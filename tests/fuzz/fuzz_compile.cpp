// Arbitrary bytes as a pattern through the middle of the compile: parser,
// NFA and DFA.
//
// Checked on every input:
//  - only ERegExpParser leaves the compile (never another exception, a crash
//    or a stack overflow), and a raise frees everything (the leak checker);
//  - after each stage its invariants hold (tests/support/structure_dump.h):
//    leaves pairwise disjoint, nothing enters the NFA's entry state, DFA
//    lists sorted, sets distinct, every state reachable;
//  - for small automata the indexed subset construction equals the plain
//    one (tests/support/naive_dfa.h).
// Inputs are cut at 4096 bytes: the size bounds, not the input length, are
// what keeps a compile short, and long inputs only slow the search down.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "naive_dfa.h"
#include "regexp/dfa.h"
#include "structure_dump.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string pattern(reinterpret_cast<const char*>(data), size < 4096 ? size : 4096);
    try {
        TREParser parser(pattern);
        parser.Run();
        Check(CheckTree(parser.ParseTree()).empty());
        TRE_NFA nfa(parser, RE_LineHeadCode, RE_LineTailCode);
        nfa.Run();
        Check(CheckNFA(nfa).empty());
        TRE_DFA dfa(nfa);
        dfa.Build();
        Check(CheckDFA(dfa, &nfa).empty());
        if (nfa.StateList().size() <= 64 && dfa.StateList().size() <= 64)
            Check(DumpDFA(dfa) == NaiveDFADump(nfa));
    } catch (const ERegExpParser&) {
        // a pattern error or the complexity error: the expected outcome
    }
    return 0;
}
