// Test-only dumps and invariant checks of the engine's middle structures.
// Never linked into the program.
//
// Notation (hex codes, lower case, no padding):
//   tree  chr{61} chr{e-fcfc} hd{5e} tl{24} emp cat{X,Y} uni{X,Y} star{X}
//         and "none" for a nil operand (a class that matches nothing);
//   NFA   "0: 63->1 61->2; 1: ; 2: e->3" - each state's list in list order,
//         "e" for the empty label;
//   DFA   "S0 61->S1 62->S2; S1* 61->S1" - states in StateList order, "*"
//         marks an accepting state, transitions in list order; a label of
//         more than one code is written "61-63".
// The checks return "" when every invariant holds, else a description of
// the first one broken; tests call them after every run.
#pragma once

#include <cstdio>
#include <string>

#include "regexp/dfa.h"
#include "regexp/nfa.h"
#include "regexp/parser.h"

// A code and a range of codes in the notation: "61", and "61" for a range
// of one code, "62-63" for more. Inline, since the plain construction that
// bench_compile times writes its dump with them.
inline std::string DumpCode(unsigned Code)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%x", Code);
    return buf;
}
inline std::string DumpRange(REChar Begin, REChar End)
{
    return Begin == End ? DumpCode(Begin) : DumpCode(Begin) + "-" + DumpCode(End);
}

std::string DumpNode(const TRE_Node* Node);
std::string DumpLeafList(const TREParseTree& Tree);  // "61 62-63"
std::string DumpNFA(const TRE_NFA& NFA);
std::string DumpDFA(const TRE_DFA& DFA);

// Leaves pairwise disjoint; every reop_Char node reachable from the head is
// in the leaf list; every node in NodeList is not a reop_Char leaf.
std::string CheckTree(const TREParseTree& Tree);
// Entry 0 and exit 1; nothing enters the entry; the exit has no
// transitions; targets exist.
std::string CheckNFA(const TRE_NFA& NFA);
// Start state first; lists sorted by CharBegin; one state's labels differ;
// no two equal sets; every state reachable; Accepted says whether the set
// holds the NFA's exit (pass the NFA while it lives, else nullptr).
std::string CheckDFA(const TRE_DFA& DFA, const TRE_NFA* NFA);
