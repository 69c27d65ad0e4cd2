// Test-only: the subset construction exactly as first described, with every
// search linear, closures by recursion and bit-vector sets. The engine's
// indexed TRE_DFA must produce the same states, numbers and lists; tests
// compare DumpDFA with NaiveDFADump. Meant for small automata only; never
// linked into the program.
#pragma once

#include <string>

#include "regexp/nfa.h"

// The DFA of NFA in DumpDFA's notation.
std::string NaiveDFADump(const TRE_NFA& NFA);
