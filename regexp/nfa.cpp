// NFA construction. See nfa.h for the contract.
//
// GenerateStateList lays exactly what the recursive definition lays, in the
// same order, but keeps its pending work on a heap stack: a left-leaning
// chain of n concatenations (n literal characters) would otherwise recurse
// n levels deep. A job is either "generate Node between From and To" or the
// tail of a closure, which runs once the closure's operand is laid.
#include "regexp/nfa.h"

#include <algorithm>

#include "regexp/bounds.h"
#include "regexp/messages.h"

namespace {

struct Job {
    const TRE_Node* Node;  // nil with CloseLoop false: an operand that matches nothing
    std::int32_t From;
    std::int32_t To;
    std::int32_t Exit;  // CloseLoop only: where the closure leaves to
    bool CloseLoop;     // lay From -> To (S2 -> S1) and To -> Exit, both empty
};

}  // namespace

TRE_NFA::TRE_NFA(const TREParser& Parser, REChar LHeadCode, REChar LTailCode)
    : FParser(&Parser), FLHeadCode(LHeadCode), FLTailCode(LTailCode), FErrorPos(Parser.ScanIndex())
{
}

void TRE_NFA::Run()
{
    const TREParseTree& tree = FParser->ParseTree();
    const auto nodes = static_cast<std::int64_t>(tree.NodeList().size() + tree.LeafList().size());
    FMaxWork = std::min(RE_MaxNFAWork, RE_NFAWorkBase + RE_NFAWorkPerNode * nodes);
    FEntryState = AddState();
    FExitState = AddState();
    GenerateStateList(FParser->ParseTree().HeadNode(), FEntryState, FExitState);
}

std::int32_t TRE_NFA::AddState()
{
    if (static_cast<std::int64_t>(FStateList.size()) >= RE_MaxNFAStates)
        throw ERegExpParser(RE_MsgTooComplex, FErrorPos);
    FStateList.push_back(nullptr);
    return static_cast<std::int32_t>(FStateList.size() - 1);
}

void TRE_NFA::AddTransition(std::int32_t TransFrom, std::int32_t TransTo, REChar CharBegin,
                            REChar CharEnd)
{
    if (TransitionCount() >= RE_MaxNFATransitions) throw ERegExpParser(RE_MsgTooComplex, FErrorPos);
    TRE_NFATrans*& first = FStateList.at(static_cast<std::size_t>(TransFrom));
    TRE_NFATrans& trans = FTransPool.emplace_back();
    trans.CharBegin = CharBegin;
    trans.CharEnd = CharEnd;
    trans.TransTo = TransTo;
    trans.Next = first;
    first = &trans;
}

void TRE_NFA::DisposeStateList() noexcept
{
    FStateList.clear();
    FTransPool.clear();
}

void TRE_NFA::GenerateStateList(const TRE_Node* Node, std::int32_t TransFrom, std::int32_t TransTo)
{
    std::vector<Job> jobs{{Node, TransFrom, TransTo, 0, false}};
    while (!jobs.empty()) {
        const Job job = jobs.back();
        jobs.pop_back();
        if (++FWork > FMaxWork) throw ERegExpParser(RE_MsgTooComplex, FErrorPos);
        if (job.CloseLoop) {
            AddTransition(job.From, job.To, RE_EmptyLabel, RE_EmptyLabel);
            AddTransition(job.To, job.Exit, RE_EmptyLabel, RE_EmptyLabel);
            continue;
        }
        const TRE_Node* node = job.Node;
        if (node == nullptr) continue;  // a negated class that covers every "." code
        switch (node->Op) {
            case reop_Char:
                // The parser makes no such leaf; a hand-made range that starts
                // at 0xFFFF would read as the empty label, so it matches nothing.
                if (node->CharBegin != RE_EmptyLabel)
                    AddTransition(job.From, job.To, node->CharBegin, node->CharEnd);
                break;
            case reop_LHead:
                if (job.From == FEntryState) {
                    FHasLHead = true;
                    AddTransition(job.From, job.To, FLHeadCode, FLHeadCode);
                } else {
                    AddTransition(job.From, job.To, node->CharBegin, node->CharEnd);
                }
                break;
            case reop_LTail:
                if (job.To == FExitState) {
                    FHasLTail = true;
                    AddTransition(job.From, job.To, FLTailCode, FLTailCode);
                } else {
                    AddTransition(job.From, job.To, node->CharBegin, node->CharEnd);
                }
                break;
            case reop_Concat: {
                const std::int32_t middle = AddState();
                jobs.push_back({node->Right, middle, job.To, 0, false});
                jobs.push_back({node->Left, job.From, middle, 0, false});  // runs first
                break;
            }
            case reop_Union:
                jobs.push_back({node->Right, job.From, job.To, 0, false});
                jobs.push_back({node->Left, job.From, job.To, 0, false});
                break;
            case reop_Closure: {
                const std::int32_t s1 = AddState();
                const std::int32_t s2 = AddState();
                AddTransition(job.From, s1, RE_EmptyLabel, RE_EmptyLabel);
                jobs.push_back({nullptr, s2, s1, job.To, true});
                jobs.push_back({node->Left, s1, s2, 0, false});
                break;
            }
            case reop_Empty:
                AddTransition(job.From, job.To, RE_EmptyLabel, RE_EmptyLabel);
                break;
            default:
                throw Exception(RE_MsgNFAUnknownNode);
        }
    }
}
