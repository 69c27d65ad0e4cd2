// Parse tree and parser. See parser.h for the contract.
//
// The parser keeps the grammar's order of token reads and node creations
// exactly, because leaf creation order decides how leaves are split and so
// the numbering of the automata built later. Group nesting is kept on a heap
// stack (Expression), so a pattern of 100,000 "(" costs memory, not stack.
#include "regexp/parser.h"

#include <algorithm>
#include <utility>

#include "regexp/bounds.h"
#include "regexp/messages.h"

namespace {

// The leaf of a literal or class member Begin .. End, cut to the codes a
// text can hold; nil where it holds none. The codes above RE_MaxTextCode
// are no characters: the three at the top are the NFA's labels (the line
// anchors' and the empty one), which a pattern must never lay.
TRE_Node* TextLeaf(TREParseTree& Tree, REChar Begin, REChar End)
{
    if (Begin > RE_MaxTextCode) return nullptr;
    return Tree.MakeLeaf(Begin, std::min(End, RE_MaxTextCode));
}

constexpr std::uint32_t RangeKey(REChar Begin, REChar End) noexcept
{
    return (static_cast<std::uint32_t>(Begin) << 16) | End;
}

bool SharesCode(const TRE_Node& A, const TRE_Node& B) noexcept
{
    return !(A.CharBegin > B.CharEnd || B.CharBegin > A.CharEnd);
}

// SubtractRange(R) over the span list, which is Universe's leaf list: every
// span that shares a code with R is replaced by the parts of it that R
// leaves, appended at the end (MakeLeaf), and deleted at its index.
void SubtractRange(TREParseTree& Universe, const TRE_Node& R)
{
    std::size_t i = 0;
    while (i < Universe.LeafList().size()) {
        Universe.CountWork(1);
        const TRE_Node& q = *Universe.LeafList()[i];
        if (!SharesCode(q, R)) {
            ++i;
            continue;
        }
        const REChar qBegin = q.CharBegin;
        const REChar qEnd = q.CharEnd;
        if (qBegin < R.CharBegin) Universe.MakeLeaf(qBegin, static_cast<REChar>(R.CharBegin - 1));
        if (R.CharEnd < qEnd) Universe.MakeLeaf(static_cast<REChar>(R.CharEnd + 1), qEnd);
        Universe.DeleteLeaf(i);
    }
}

}  // namespace

// The slot of a range's leaf, made (null) on its first look-up.
TRE_Node*& TREParseTree::LeafSlot(std::uint32_t Key)
{
    const auto id = static_cast<std::size_t>(FLeafKeys.Intern(&Key).first);
    if (id >= FLeafOfKey.size()) FLeafOfKey.resize(id + 1, nullptr);
    return FLeafOfKey[id];
}

// --- TREParseTree ------------------------------------------------------------

void TREParseTree::DisposeTree() noexcept
{
    FHeadNode = nullptr;
    FNodeList.clear();
    FLeafList.clear();
    FLeafKeys = TREInterner<std::uint32_t>(1);
    FLeafOfKey.clear();
    FPool.clear();
    FWork = 0;
}

TRE_Node* TREParseTree::NewRecord()
{
    return &FPool.emplace_back();
}

TRE_Node* TREParseTree::MakeInternalNode(TREOperation Op, TRE_Node* Left, TRE_Node* Right)
{
    TRE_Node* node = NewRecord();  // owned by FPool even if the append fails
    node->Op = Op;
    node->Left = Left;
    node->Right = Right;
    FNodeList.push_back(node);
    return node;
}

TRE_Node* TREParseTree::MakeLeaf(REChar CharBegin, REChar CharEnd)
{
    const std::uint32_t key = RangeKey(CharBegin, CharEnd);
    TRE_Node*& slot = LeafSlot(key);
    if (slot != nullptr) return slot;
    TRE_Node* leaf = NewRecord();
    leaf->Op = reop_Char;
    leaf->CharBegin = CharBegin;
    leaf->CharEnd = CharEnd;
    slot = leaf;
    try {
        FLeafList.push_back(leaf);
    } catch (...) {
        slot = nullptr;
        throw;
    }
    return leaf;
}

TRE_Node* TREParseTree::MakeLHeadNode(REChar Ch)
{
    TRE_Node* node = MakeInternalNode(reop_LHead, nullptr, nullptr);
    node->CharBegin = Ch;
    node->CharEnd = Ch;
    return node;
}

TRE_Node* TREParseTree::MakeLTailNode(REChar Ch)
{
    TRE_Node* node = MakeInternalNode(reop_LTail, nullptr, nullptr);
    node->CharBegin = Ch;
    node->CharEnd = Ch;
    return node;
}

TRE_Node* TREParseTree::MakeAnyCharNode()
{
    TRE_Node* b = MakeLeaf(0x000B, 0x000C);
    TRE_Node* a = MakeLeaf(0x0001, 0x0009);
    TRE_Node* u = MakeInternalNode(reop_Union, a, b);
    TRE_Node* c = MakeLeaf(0x000E, RE_MaxDotCode);
    return MakeInternalNode(reop_Union, u, c);
}

void TREParseTree::RemoveFromLeafList(TRE_Node* Leaf)
{
    const auto at = std::find(FLeafList.begin(), FLeafList.end(), Leaf);
    if (at == FLeafList.end()) return;
    LeafSlot(RangeKey(Leaf->CharBegin, Leaf->CharEnd)) = nullptr;
    FLeafList.erase(at);
}

void TREParseTree::DeleteLeaf(std::size_t Index)
{
    TRE_Node* leaf = FLeafList.at(Index);
    LeafSlot(RangeKey(leaf->CharBegin, leaf->CharEnd)) = nullptr;
    FLeafList.erase(FLeafList.begin() + static_cast<std::ptrdiff_t>(Index));
}

void TREParseTree::ConvertToUnion(TRE_Node* Leaf, TRE_Node* Left, TRE_Node* Right)
{
    if (Leaf == nullptr || Left == nullptr || Right == nullptr) throw Exception(RE_MsgTreeFatal);
    FNodeList.reserve(FNodeList.size() + 1);  // the moves below cannot fail
    RemoveFromLeafList(Leaf);
    Leaf->Op = reop_Union;
    Leaf->Left = Left;
    Leaf->Right = Right;
    FNodeList.push_back(Leaf);
}

void TREParseTree::CountWork(std::int64_t Steps)
{
    FWork += Steps;
    if (FWork > RE_MaxLeafWork) throw ERegExpParser(RE_MsgTooComplex, FErrorPos);
}

// True when no two leaves share a code. Then every SplitOverlap of
// MakeLeavesDisjoint would return false, so the pair loop can be skipped:
// this is what keeps long literal patterns linear.
bool TREParseTree::LeavesAlreadyDisjoint() const
{
    std::vector<std::pair<REChar, REChar>> ranges;
    ranges.reserve(FLeafList.size());
    for (const TRE_Node* leaf : FLeafList) ranges.emplace_back(leaf->CharBegin, leaf->CharEnd);
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        if (ranges[i].first <= ranges[i - 1].second) return false;
    }
    return true;
}

// The pair loop of the definition: for index I, the first later leaf J that
// shares a code with leaf I is split against it, and index I is examined
// again. Two exact shortcuts keep it fast: the ranges are scanned in a
// contiguous copy, and when leaf I survives a split (only leaf J was
// converted) the leaves between them, unchanged and already found disjoint
// from leaf I, are not scanned again.
void TREParseTree::MakeLeavesDisjoint()
{
    if (LeavesAlreadyDisjoint()) return;
    std::vector<std::pair<REChar, REChar>> ranges;
    const auto reload = [this, &ranges] {
        CountWork(static_cast<std::int64_t>(FLeafList.size()));
        ranges.clear();
        for (const TRE_Node* leaf : FLeafList) ranges.emplace_back(leaf->CharBegin, leaf->CharEnd);
    };
    reload();
    std::size_t i = 0;
    std::size_t from = 1;
    while (i < FLeafList.size()) {
        const auto [begin, end] = ranges[i];
        std::size_t j = std::max(from, i + 1);
        while (j < ranges.size() && (ranges[j].first > end || begin > ranges[j].second)) ++j;
        CountWork(static_cast<std::int64_t>(j - i));
        if (j == ranges.size()) {
            ++i;
            from = i + 1;
            continue;
        }
        TRE_Node* leaf = FLeafList[i];
        if (!SplitOverlap(FLeafList[j], leaf)) {
            from = j + 1;
            continue;
        }
        reload();
        from = i < FLeafList.size() && FLeafList[i] == leaf ? j : i + 1;
    }
}

bool TREParseTree::SplitOverlap(TRE_Node* X, TRE_Node* Y)
{
    TRE_Node* a = X->CharBegin <= Y->CharBegin ? X : Y;  // starts first; X on a tie
    TRE_Node* b = a == X ? Y : X;
    if (b->CharBegin > a->CharEnd || (a->CharBegin == b->CharBegin && a->CharEnd == b->CharEnd))
        return false;
    const REChar lo = b->CharBegin;
    const REChar mid = std::min(a->CharEnd, b->CharEnd);
    const REChar hi = std::max(a->CharEnd, b->CharEnd);
    const bool aEndsLast = a->CharEnd == hi;
    // Made in this order; a part that exists is found, not made again.
    TRE_Node* before =
        a->CharBegin == lo ? nullptr : MakeLeaf(a->CharBegin, static_cast<REChar>(lo - 1));
    TRE_Node* overlap = MakeLeaf(lo, mid);
    TRE_Node* after = mid == hi ? nullptr : MakeLeaf(static_cast<REChar>(mid + 1), hi);
    if (before == nullptr) {
        ConvertToUnion(aEndsLast ? a : b, overlap, after);  // same start
    } else if (after == nullptr) {
        ConvertToUnion(a, before, overlap);  // same end
    } else if (aEndsLast) {
        ConvertToUnion(a, MakeInternalNode(reop_Union, before, overlap), after);  // b inside a
    } else {
        ConvertToUnion(a, before, overlap);  // overlap in part
        ConvertToUnion(b, overlap, after);
    }
    return true;
}

// --- TREParser ---------------------------------------------------------------

TREParser::TREParser(std::string Str) : FScanner(std::move(Str)) {}

void TREParser::Fail(const char* Message) const
{
    throw ERegExpParser(Message, FScanner.Index());
}

void TREParser::Run()
{
    FParseTree.DisposeTree();
    FScanner.GetToken();
    FParseTree.SetHeadNode(Expression());
    if (FScanner.Token() != retk_End) Fail(RE_MsgExtraChars);  // a ")" that closes no group
    FParseTree.SetErrorPos(FScanner.Index());
    FParseTree.MakeLeavesDisjoint();
}

namespace {

// One open level: the top level or a group. Operands may be nil (a negated
// class that matches nothing), so "nothing yet" has flags of its own.
struct OpenLevel {
    TRE_Node* Alternatives = nullptr;  // Union of the finished alternatives
    bool HasAlternatives = false;
    TRE_Node* Term = nullptr;  // Concat of the factors of this alternative
    bool HasTerm = false;
};

}  // namespace

TRE_Node* TREParser::Expression()
{
    TREParseTree& tree = FParseTree;
    std::vector<OpenLevel> open(1);
    const auto append = [&tree](OpenLevel& level, TRE_Node* factor) {
        level.Term =
            level.HasTerm ? tree.MakeInternalNode(reop_Concat, level.Term, factor) : factor;
        level.HasTerm = true;
    };
    for (;;) {
        const TREToken token = FScanner.Token();
        if (token == retk_LPar) {
            FScanner.GetToken();
            open.emplace_back();
            continue;
        }
        if (token != retk_Union && token != retk_RPar && token != retk_End) {
            TRE_Node* factor = Factor(Primary());
            append(open.back(), factor);
            continue;
        }
        // The alternative ends here; an empty one is one reop_Empty node.
        OpenLevel& level = open.back();
        TRE_Node* term =
            level.HasTerm ? level.Term : tree.MakeInternalNode(reop_Empty, nullptr, nullptr);
        TRE_Node* expr = level.HasAlternatives
                             ? tree.MakeInternalNode(reop_Union, level.Alternatives, term)
                             : term;
        if (token == retk_Union) {
            level = OpenLevel{expr, true, nullptr, false};
            FScanner.GetToken();
            continue;
        }
        if (open.size() == 1) return expr;  // Run checks for the ")" that closes no group
        if (token != retk_RPar) Fail(RE_MsgNeedRPar);
        open.pop_back();
        FScanner.GetToken();
        TRE_Node* factor = Factor(expr);  // a group makes no node of its own
        append(open.back(), factor);
    }
}

TRE_Node* TREParser::Factor(TRE_Node* P)
{
    TRE_Node* node = nullptr;
    switch (FScanner.Token()) {
        case retk_Star:
            node = FParseTree.MakeInternalNode(reop_Closure, P, nullptr);
            break;
        case retk_Plus: {
            TRE_Node* star = FParseTree.MakeInternalNode(reop_Closure, P, nullptr);
            node = FParseTree.MakeInternalNode(reop_Concat, P, star);  // P shared
            break;
        }
        case retk_QMark: {
            TRE_Node* empty = FParseTree.MakeInternalNode(reop_Empty, nullptr, nullptr);
            node = FParseTree.MakeInternalNode(reop_Union, P, empty);
            break;
        }
        default:
            return P;
    }
    FScanner.GetToken();
    return node;
}

TRE_Node* TREParser::Primary()
{
    TRE_Node* node = nullptr;
    switch (FScanner.Token()) {
        case retk_Char:
            node = TextLeaf(FParseTree, FScanner.Char(), FScanner.Char());
            break;
        case retk_LBra:
        case retk_LBraNeg:
            node = FScanner.Token() == retk_LBra ? CharClass(FParseTree) : NegCharClass();
            if (FScanner.Token() != retk_RBra) Fail(RE_MsgNeedRBracket);
            break;
        case retk_Dot:
            node = FParseTree.MakeAnyCharNode();
            break;
        case retk_LHead:
            node = FParseTree.MakeLHeadNode(FScanner.Char());
            break;
        case retk_LTail:
            node = FParseTree.MakeLTailNode(FScanner.Char());
            break;
        default:  // retk_CharRange, retk_Star, retk_Plus, retk_QMark, retk_RBra
            Fail(RE_MsgNeedPrimary);
    }
    FScanner.GetToken();
    return node;
}

TRE_Node* TREParser::CharClass(TREParseTree& Tree)
{
    const auto member = [this, &Tree] {
        const REChar last =
            FScanner.Token() == retk_CharRange ? FScanner.CharEnd() : FScanner.Char();
        return TextLeaf(Tree, FScanner.Char(), last);
    };
    FScanner.GetToken();
    if (FScanner.Token() == retk_RBra) Fail(RE_MsgBadCharClass);
    TRE_Node* node = member();
    for (;;) {
        FScanner.GetToken();
        if (FScanner.Token() == retk_RBra) return node;
        TRE_Node* next = member();
        if (node == nullptr || next == nullptr)  // a member of no character adds none
            node = node == nullptr ? next : node;
        else
            node = Tree.MakeInternalNode(reop_Union, node, next);
    }
}

TRE_Node* TREParser::NegCharClass()
{
    // Both temporary trees are locals: freed on return and on every raise.
    TREParseTree members;
    TREParseTree universe;
    members.SetHeadNode(CharClass(members));
    members.SetErrorPos(FScanner.Index());
    members.MakeLeavesDisjoint();
    universe.SetErrorPos(FScanner.Index());
    universe.MakeAnyCharNode();  // spans 0x0B-0x0C, 0x01-0x09, 0x0E-0xFCFC
    for (const TRE_Node* r : members.LeafList()) SubtractRange(universe, *r);
    const std::vector<TRE_Node*>& spans = universe.LeafList();
    if (spans.empty()) return nullptr;
    TRE_Node* node = FParseTree.MakeLeaf(spans[0]->CharBegin, spans[0]->CharEnd);
    for (std::size_t k = 1; k < spans.size(); ++k) {
        TRE_Node* leaf = FParseTree.MakeLeaf(spans[k]->CharBegin, spans[k]->CharEnd);
        node = FParseTree.MakeInternalNode(reop_Union, node, leaf);
    }
    return node;
}
