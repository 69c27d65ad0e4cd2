// Size bounds of one compile.
//
// Takes:    nothing; constants read by the parser, the NFA and the DFA.
// Hands on: nothing; a stage that would pass a bound raises RE_MsgTooComplex
//           (messages.h) as an ERegExpParser, so that the component treats
//           it as any other compile fault.
// Invariant: every bound lies far above what a person types. The fuzzy
//           expansion of a 10-character Japanese query makes a few hundred
//           NFA transitions and well under a hundred DFA states
//           (tests/regexp/test_dfa.cpp shows it); a 65,540-character literal
//           pattern (65,541 NFA and DFA states) still compiles.
// Tests:    tests/regexp/test_parser.cpp, test_nfa.cpp, test_dfa.cpp.
#pragma once

#include <cstdint>

// Leaf splitting and the subtraction of a negated class compare pairs of
// ranges, quadratic in the number of distinct ranges. 400 million pair
// tests over a contiguous array take about half a second; a pattern needs
// some 28,000 distinct ranges that overlap to get there (a typed query has
// a few dozen).
inline constexpr std::int64_t RE_MaxLeafWork = 400'000'000;

// NFA states and transitions. Each nested "+" doubles its operand's fragment,
// so without a bound «((a+)+)+...» grows as 2^n. A transition is 16 bytes, so
// the transition bound keeps the automaton at about 32 MB.
inline constexpr std::int64_t RE_MaxNFAStates = 1'000'000;
inline constexpr std::int64_t RE_MaxNFATransitions = 2'000'000;
// Nodes generated (a shared node counts at every reference): bounds the walk
// also where it lays nothing, as for a class that matches no character.
inline constexpr std::int64_t RE_MaxNFAWork = 8'000'000;
// ... and within that, a share of the parse tree's size: every pattern may
// generate RE_NFAWorkBase nodes and RE_NFAWorkPerNode more per node of its
// tree. A tree is walked about once (a "+" walks its operand twice), so
// only nested repeats come near: 22 nested "+" (67 bytes) are refused after
// some 70,000 nodes, about a millisecond for the whole compile, where the
// fixed bound alone let them run 50 ms.
inline constexpr std::int64_t RE_NFAWorkBase = 65'536;
inline constexpr std::int64_t RE_NFAWorkPerNode = 16;

// DFA states and transitions. The subset construction can grow
// exponentially («(a|b)*a(a|b)(a|b)...»); 100,000 states is thousands of
// times what a typed query needs.
inline constexpr std::int64_t RE_MaxDFAStates = 100'000;
inline constexpr std::int64_t RE_MaxDFATransitions = 1'000'000;
// NFA state numbers held by all DFA states together (4 bytes each: 40 MB).
inline constexpr std::int64_t RE_MaxDFASetMembers = 10'000'000;
// The construction's work: NFA transitions read by the closures and the
// moves of all DFA states, and the members of every set hashed, compared
// and kept (each move's set, each new state's), a few nanoseconds a unit.
// 50 million units stop a runaway compile of a long pattern within a
// quarter of a second. A 10-character fuzzy query does a few thousand.
inline constexpr std::int64_t RE_MaxDFAWork = 50'000'000;
// ... and within that, a share of the NFA's size, so that a short pattern
// that would blow up («.*a» and twenty "."s, nested repeats of widened
// classes) is refused within a few milliseconds: every pattern may do
// RE_DFAWorkBase units and RE_DFAWorkPerNFATransition more per NFA
// transition (a literal does a few per transition).
inline constexpr std::int64_t RE_DFAWorkBase = 1'000'000;
inline constexpr std::int64_t RE_DFAWorkPerNFATransition = 64;
