// Parse tree and parser: the tokens of one preprocessed pattern become a
// tree of TRE_Node records.
//
// Takes:    a pattern (CP932 bytes), read through a TREScanner.
// Hands on: ParseTree().HeadNode(), a DAG of nodes: leaves are interned per
//           range, the operand of "+" is shared, and "." and bracket classes
//           are left-deep unions of ranges. HeadNode() and any operand may be
//           nil only where a negated class covers every "." code, or where a
//           literal or a class holds no code a text can hold (only codes
//           above RE_MaxTextCode, the anchors' and the empty label among
//           them): such an operand matches no character.
// Owns:     TREParseTree owns every record it made, in one pool, and frees
//           them all at once (DisposeTree or destruction); FNodeList and
//           FLeafList only list them. A parser owns its scanner and its tree.
//           Parents never own their operands.
// Invariant: after Run, the ranges of the leaves in LeafList() are pairwise
//           disjoint and end at RE_MaxTextCode at most (a class range is cut
//           there), and every reop_Char node reachable from HeadNode() is
//           one of them. reop_LHead/reop_LTail nodes are never leaves.
// Failure:  syntax errors raise ERegExpParser with the scanner's position;
//           RE_MsgTooComplex when leaf splitting would pass
//           RE_MaxLeafWork; a broken rewrite raises Exception
//           RE_MsgTreeFatal (a guard). No deep recursion:
//           nesting depth costs heap, not stack. Whatever was made before a
//           raise stays listed and is freed with the tree.
// Tests:    tests/regexp/test_parser.cpp (shapes, errors, bounds, the split
//           against the plain pair loop); fuzzed by tests/fuzz/fuzz_compile.cpp.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "regexp/interner.h"
#include "regexp/scanner.h"

// Node kinds; the numbers are fixed.
enum TREOperation : std::uint8_t {
    reop_Char = 0,     // one code in CharBegin..CharEnd (inclusive)
    reop_LHead = 1,    // a "^"; the NFA decides anchor or character
    reop_LTail = 2,    // a "$"; the NFA decides anchor or character
    reop_Concat = 3,   // Left then Right
    reop_Union = 4,    // Left or Right
    reop_Closure = 5,  // Left zero or more times; Right nil
    reop_Empty = 6,    // the empty string; Left and Right nil
};

// One node. A leaf turned into a union keeps its record (and identity), so
// the record holds both forms; CharBegin/CharEnd mean something only for
// kinds 0-2, Left/Right only for kinds 3-6.
struct TRE_Node {
    TREOperation Op = reop_Empty;
    REChar CharBegin = 0;
    REChar CharEnd = 0;
    TRE_Node* Left = nullptr;
    TRE_Node* Right = nullptr;
};

class TREParseTree {
public:
    TREParseTree() = default;
    virtual ~TREParseTree() = default;
    TREParseTree(const TREParseTree&) = delete;
    TREParseTree& operator=(const TREParseTree&) = delete;

    // Frees every record, empties both lists, HeadNode() becomes nil.
    void DisposeTree() noexcept;

    TRE_Node* HeadNode() const noexcept { return FHeadNode; }
    void SetHeadNode(TRE_Node* Node) noexcept { FHeadNode = Node; }

    // A new node of kind Op, appended to NodeList().
    TRE_Node* MakeInternalNode(TREOperation Op, TRE_Node* Left, TRE_Node* Right);
    // The one leaf of LeafList() with exactly this range, made and appended
    // when there is none.
    TRE_Node* MakeLeaf(REChar CharBegin, REChar CharEnd);
    // reop_LHead / reop_LTail nodes with CharBegin = CharEnd = Ch; never
    // interned, never in LeafList().
    TRE_Node* MakeLHeadNode(REChar Ch);
    TRE_Node* MakeLTailNode(REChar Ch);
    // "." : Union(Union(0x01-0x09, 0x0B-0x0C), 0x0E-0xFCFC); the leaves are
    // looked up in the order 0x0B-0x0C, 0x01-0x09, 0x0E-0xFCFC.
    virtual TRE_Node* MakeAnyCharNode();
    // Turns Leaf into Union(Left, Right) in place, moving it from LeafList()
    // to NodeList(). Raises Exception RE_MsgTreeFatal when an
    // operand is nil.
    void ConvertToUnion(TRE_Node* Leaf, TRE_Node* Left, TRE_Node* Right);
    // Splits overlapping leaves until no two leaves share a code.
    void MakeLeavesDisjoint();
    // One split step of MakeLeavesDisjoint; false when X and Y share no code
    // or have the same range.
    bool SplitOverlap(TRE_Node* X, TRE_Node* Y);

    // Takes the leaf at Index out of LeafList() (it stays owned by the tree,
    // and MakeLeaf no longer finds it). Used as the span list of a negated
    // class.
    void DeleteLeaf(std::size_t Index);

    // Work accounting of the quadratic steps (MakeLeavesDisjoint and the
    // subtraction of a negated class): raises RE_MsgTooComplex at
    // the position set by SetErrorPos once RE_MaxLeafWork is passed.
    void CountWork(std::int64_t Steps);
    void SetErrorPos(int Pos) noexcept { FErrorPos = Pos; }

    // NodeList: every node made by MakeInternalNode/MakeLHeadNode/
    // MakeLTailNode and every leaf turned into a union, in that order.
    // LeafList: the current reop_Char leaves, in order of creation.
    const std::vector<TRE_Node*>& NodeList() const noexcept { return FNodeList; }
    const std::vector<TRE_Node*>& LeafList() const noexcept { return FLeafList; }

private:
    TRE_Node* NewRecord();
    void RemoveFromLeafList(TRE_Node* Leaf);
    bool LeavesAlreadyDisjoint() const;

    TRE_Node* FHeadNode = nullptr;
    std::vector<TRE_Node*> FNodeList;
    std::vector<TRE_Node*> FLeafList;
    // Owner of every record; deque keeps addresses stable.
    std::deque<TRE_Node> FPool;
    // Index of FLeafList by range: exactly the leaf the linear search from
    // the front would find, since a range is in FLeafList at most once.
    // Ranges are numbered once; a range's leaf, null while it has none.
    TREInterner<std::uint32_t> FLeafKeys{1};
    std::vector<TRE_Node*> FLeafOfKey;
    TRE_Node*& LeafSlot(std::uint32_t Key);
    std::int64_t FWork = 0;  // pair tests so far, bounded by RE_MaxLeafWork
    int FErrorPos = 0;
};

class TREParser {
public:
    explicit TREParser(std::string Str);
    virtual ~TREParser() = default;
    TREParser(const TREParser&) = delete;
    TREParser& operator=(const TREParser&) = delete;

    // Parses the whole pattern into ParseTree(); raises ERegExpParser. Run
    // once per parser.
    void Run();

    const TREParseTree& ParseTree() const noexcept { return FParseTree; }
    TREParseTree& ParseTree() noexcept { return FParseTree; }
    // The scanner's next unread byte: after Run, the pattern's length + 1.
    int ScanIndex() const noexcept { return FScanner.Index(); }

private:
    // Grammar routines; each is entered with its first token current and
    // returns with the first token after what it consumed current.
    // Expression parses one whole top-level expression, groups included: it
    // keeps a stack of open groups on the heap instead of recursing, and
    // within each level does what Term does (concatenation) between the
    // vertical bars.
    TRE_Node* Expression();
    // The postfix operator after the primary P, if any ("*", "+", "?").
    TRE_Node* Factor(TRE_Node* P);
    // Every primary but a group: character, class, ".", "^", "$".
    TRE_Node* Primary();
    // Both return with the closing retk_RBra current.
    TRE_Node* CharClass(TREParseTree& Tree);
    // nil when the members cover every "." code.
    TRE_Node* NegCharClass();
    [[noreturn]] void Fail(const char* Message) const;

    TREScanner FScanner;
    TREParseTree FParseTree;
};
