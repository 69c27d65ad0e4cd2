// Test-only dumps and checks; see structure_dump.h. Never linked into the
// program.
#include "structure_dump.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Writes trees and automata as one-line strings and checks the rules their builders must keep. The
// dumps follow the lists as they stand, so a changed order of states or transitions changes the
// string. The checks read without altering anything and stop at the first broken rule; their later
// steps lean on earlier ones, so the order of the tests matters. Nodes and DFA states are told
// apart by address, NFA states by their index.
std::string Label(REChar Begin, REChar End)
{
    // Begin alone decides; End is not looked at for an empty label.
    return Begin == RE_EmptyLabel ? std::string("e") : DumpRange(Begin, End);
}

}  // namespace

// Recursive: meant for the small trees of the tests.
std::string DumpNode(const TRE_Node* Node)
{
    // Operands are passed down without a test of their own, so this line must come before the
    // first use of Node.
    if (Node == nullptr) return "none";
    switch (Node->Op) {
        case reop_Char:
            return "chr{" + DumpRange(Node->CharBegin, Node->CharEnd) + "}";
        case reop_LHead:
            return "hd{" + DumpCode(Node->CharBegin) + "}";
        case reop_LTail:
            return "tl{" + DumpCode(Node->CharBegin) + "}";
        case reop_Concat:
            return "cat{" + DumpNode(Node->Left) + "," + DumpNode(Node->Right) + "}";
        case reop_Union:
            return "uni{" + DumpNode(Node->Left) + "," + DumpNode(Node->Right) + "}";
        case reop_Closure:
            return "star{" + DumpNode(Node->Left) + "}";
        case reop_Empty:
            return "emp";
    }
    // Reached for an Op without a case above; its number is written in hex, so a damaged node
    // shows up in the dump.
    return "?" + DumpCode(Node->Op);
}

std::string DumpLeafList(const TREParseTree& Tree)
{
    std::string out;
    for (const TRE_Node* leaf : Tree.LeafList())
        out += (out.empty() ? "" : " ") + DumpRange(leaf->CharBegin, leaf->CharEnd);
    return out;
}

std::string DumpNFA(const TRE_NFA& NFA)
{
    std::string out;
    const auto& states = NFA.StateList();
    for (std::size_t i = 0; i < states.size(); ++i) {
        out += (i == 0 ? "" : "; ") + std::to_string(i) + ":";
        for (const TRE_NFATrans* t = states[i]; t != nullptr; t = t->Next)
            out += " " + Label(t->CharBegin, t->CharEnd) + "->" + std::to_string(t->TransTo);
    }
    return out;
}

std::string DumpDFA(const TRE_DFA& DFA)
{
    // Transitions point at states, so the numbers come from a map of each address to its place in
    // StateList.
    std::unordered_map<const TRE_DFAState*, std::size_t> number;
    for (std::size_t i = 0; i < DFA.StateList().size(); ++i) number[DFA.StateList()[i]] = i;
    std::string out;
    for (std::size_t i = 0; i < DFA.StateList().size(); ++i) {
        const TRE_DFAState* s = DFA.StateList()[i];
        out += (i == 0 ? "S" : "; S") + std::to_string(i) + (s->Accepted != 0 ? "*" : "");
        // A target that is missing from StateList makes number.at throw instead of printing a
        // false number.
        for (const TRE_DFATrans* t = s->TransList; t != nullptr; t = t->Next)
            out += " " + DumpRange(t->CharBegin, t->CharEnd) + "->S" +
                   std::to_string(number.at(t->TransTo));
    }
    return out;
}

std::string CheckTree(const TREParseTree& Tree)
{
    std::vector<std::pair<REChar, REChar>> ranges;
    std::unordered_set<const TRE_Node*> leaves;
    for (const TRE_Node* leaf : Tree.LeafList()) {
        // Comes before the range is used, as only a reop_Char leaf belongs in the comparison
        // below.
        if (leaf->Op != reop_Char)
            return "a leaf of kind " + DumpCode(leaf->Op) + " is in the leaf list";
        ranges.emplace_back(leaf->CharBegin, leaf->CharEnd);
        leaves.insert(leaf);
    }
    // Once sorted by first code, only neighbours need comparing: if each range ends before the
    // next begins, no two of them can meet.
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        // Both ends are inclusive, so equality is already an overlap: 61-63 and 63-65 share 63. A
        // range listed twice is caught as well.
        if (ranges[i].first <= ranges[i - 1].second)
            return "leaves " + DumpRange(ranges[i - 1].first, ranges[i - 1].second) + " and " +
                   DumpRange(ranges[i].first, ranges[i].second) + " share a code";
    }
    for (const TRE_Node* node : Tree.NodeList()) {
        if (node->Op == reop_Char) return "a reop_Char node is in the node list";
    }
    // Iterative walk over the DAG, each node once.
    std::vector<const TRE_Node*> work{Tree.HeadNode()};
    std::unordered_set<const TRE_Node*> seen;
    while (!work.empty()) {
        const TRE_Node* n = work.back();
        work.pop_back();
        // Nil operands are legal and skipped. A shared node is expanded at its first visit only,
        // which also ends the walk if the links form a cycle.
        if (n == nullptr || !seen.insert(n).second) continue;
        // Looks for the node itself, not its range: a second leaf with the same codes that is not
        // listed is still reported.
        if (n->Op == reop_Char && leaves.count(n) == 0)
            return "reachable leaf " + DumpRange(n->CharBegin, n->CharEnd) +
                   " is not in the leaf list";
        // Every kind numbered from reop_Concat to reop_Union is walked as having two operands, so
        // a kind added between them would be too.
        if (n->Op >= reop_Concat && n->Op <= reop_Union) {
            work.push_back(n->Left);
            work.push_back(n->Right);
        } else if (n->Op == reop_Closure) {
            work.push_back(n->Left);
        }
    }
    return "";
}

std::string CheckNFA(const TRE_NFA& NFA)
{
    const auto& states = NFA.StateList();
    // The size is tested first, so that states[1] below exists.
    if (states.size() < 2 || NFA.EntryState() != 0 || NFA.ExitState() != 1)
        return "entry must be state 0 and exit state 1";
    if (states[1] != nullptr) return "the exit state has transitions";
    for (std::size_t i = 0; i < states.size(); ++i) {
        for (const TRE_NFATrans* t = states[i]; t != nullptr; t = t->Next) {
            if (t->TransTo == NFA.EntryState())
                return "state " + std::to_string(i) + " enters the entry state";
            // The sign is tested before the cast, which then sees no negative value. With three
            // states the highest valid target is 2.
            if (t->TransTo < 0 || static_cast<std::size_t>(t->TransTo) >= states.size())
                return "state " + std::to_string(i) + " has a target out of range";
            // A label of one code has equal ends and passes.
            if (t->CharBegin > t->CharEnd)
                return "state " + std::to_string(i) + " has a reversed label";
        }
    }
    return "";
}

std::string CheckDFA(const TRE_DFA& DFA, const TRE_NFA* NFA)
{
    const auto& states = DFA.StateList();
    if (states.empty() || DFA.StartState() != states[0])
        return "the start state is not the first state";
    // Lets the transition check ask in one lookup whether a target belongs to this DFA.
    std::unordered_set<const TRE_DFAState*> known(states.begin(), states.end());
    std::set<std::vector<std::int32_t>> sets;
    for (std::size_t i = 0; i < states.size(); ++i) {
        const TRE_DFAState* s = states[i];
        const std::string name = "S" + std::to_string(i);
        const auto m = s->StateSet.Members();
        // Compares members in stored order. Two equal sets stored in different orders get past
        // this, but at most one of them is sorted, so the next test reports the other.
        if (!sets.insert(std::vector<std::int32_t>(m.begin(), m.end())).second)
            return name + " repeats the set of an earlier state";
        // is_sorted accepts equal neighbours, so {1, 3, 3} needs adjacent_find to be refused;
        // together they demand strictly rising members.
        if (!std::is_sorted(m.begin(), m.end()) ||
            std::adjacent_find(m.begin(), m.end()) != m.end())
            return name + " has an unsorted set";
        if (s->Visited != 1) return name + " was never visited";
        // Works both ways: a flag set without the exit state in the set fails, and so does an exit
        // state without the flag. Without an NFA the test is left out.
        if (NFA != nullptr && (s->Accepted != 0) != s->StateSet.Has(NFA->ExitState()))
            return name + " has a wrong Accepted flag";
        std::set<std::pair<REChar, REChar>> labels;
        const TRE_DFATrans* previous = nullptr;
        for (const TRE_DFATrans* t = s->TransList; t != nullptr; t = t->Next) {
            // Must come before the walk at the end, which follows these pointers and counts on
            // meeting listed states only.
            if (known.count(t->TransTo) == 0) return name + " has a transition to an unknown state";
            // Only first codes are compared, so 61 and 61-63 may stand in either order; the label
            // test below refuses just an exact repeat.
            if (previous != nullptr && t->CharBegin < previous->CharBegin)
                return name + " has an unsorted transition list";
            if (!labels.emplace(t->CharBegin, t->CharEnd).second)
                return name + " has two transitions with one label";
            previous = t;
        }
    }
    std::vector<const TRE_DFAState*> work{DFA.StartState()};
    std::unordered_set<const TRE_DFAState*> seen{DFA.StartState()};
    while (!work.empty()) {
        const TRE_DFAState* s = work.back();
        work.pop_back();
        for (const TRE_DFATrans* t = s->TransList; t != nullptr; t = t->Next) {
            // A state is marked when it is pushed, not when it is popped, so it enters the work
            // list once even with many transitions leading to it.
            if (seen.insert(t->TransTo).second) work.push_back(t->TransTo);
        }
    }
    // Comparing sizes is enough: each state seen is a listed one, and a state listed twice would
    // have been reported above for repeating its set.
    if (seen.size() != states.size()) return "a state is not reachable from the start state";
    return "";
}
