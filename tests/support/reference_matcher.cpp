// Test-only reference matcher; see reference_matcher.h. Never linked into
// the program.
#include "reference_matcher.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/mbcs.h"
#include "regexp/scanner.h"

namespace {

// Turns the pattern into a tree of Node objects and the text into character codes, then evaluates
// the tree from one start position after another until a match appears. Parser throws on whatever
// its grammar lacks, so Ends meets only well-formed trees, in which Star, Plus and Opt have
// exactly one kid. Ends counts in characters; ReferenceMatch alone turns its positions back into
// bytes, through the offsets that Decode recorded. Nothing is kept between calls.
struct Node {
    enum Kind { Set, Concat, Alt, Star, Plus, Opt } kind;
    // Both ends of a pair belong to it. A double-byte character is lead * 256 + trail, the same
    // form Decode gives the text, so codes compare as plain numbers.
    std::vector<std::pair<unsigned, unsigned>> ranges;  // Set
    bool negated = false;                               // Set
    std::vector<std::unique_ptr<Node>> kids;
};
using NodePtr = std::unique_ptr<Node>;

// Recursive descent, loosest binding first: Alternation, Concatenation, Repetition, Atom. The
// parser keeps a view of the pattern, whose bytes must outlive it, and i only moves forward, so
// one object parses once.
class Parser {
public:
    explicit Parser(std::string_view p) : s(p) {}
    NodePtr Parse()
    {
        NodePtr n = Alternation();
        // Alternation stops only at the end or before a ")", so anything left over starts with a
        // ")" that no group opened.
        if (i != s.size()) throw std::invalid_argument("unbalanced )");
        return n;
    }

private:
    std::string_view s;
    std::size_t i = 0;

    bool AtEnd() const { return i >= s.size(); }
    // Has no bounds check: callers must know that a byte is left.
    unsigned char Peek() const { return static_cast<unsigned char>(s[i]); }
    unsigned ReadCode()
    {
        if (AtEnd()) throw std::invalid_argument("pattern ends early");
        unsigned char b = Peek();
        ++i;
        // The second byte is taken whatever its value, so a trail byte of 0x5C is never read as a
        // backslash, nor one of 0x7C as "|".
        if (IsDBCSLeadByte(b)) {
            if (AtEnd()) throw std::invalid_argument("lead byte at end");
            return b * 256u + static_cast<unsigned char>(s[i++]);
        }
        return b;
    }
    unsigned ReadLiteral()
    {
        if (Peek() == '\\') {
            // A backslash as the last byte leaves ReadCode nothing to read, and it throws.
            ++i;
            return ReadCode();
        }
        return ReadCode();
    }
    static NodePtr Make(Node::Kind k)
    {
        auto n = std::make_unique<Node>();
        n->kind = k;
        return n;
    }
    NodePtr Alternation()
    {
        NodePtr alt = Make(Node::Alt);
        alt->kids.push_back(Concatenation());
        while (!AtEnd() && Peek() == '|') {
            ++i;
            alt->kids.push_back(Concatenation());
        }
        return alt;
    }
    NodePtr Concatenation()
    {
        // May stay without kids, as for "", "()" or the right side of "a|"; Ends then hands its
        // start positions back, which is the empty match.
        NodePtr cat = Make(Node::Concat);
        while (!AtEnd() && Peek() != '|' && Peek() != ')') cat->kids.push_back(Repetition());
        return cat;
    }
    NodePtr Repetition()
    {
        NodePtr atom = Atom();
        if (AtEnd()) return atom;
        Node::Kind k;
        switch (Peek()) {
            case '*':
                k = Node::Star;
                break;
            case '+':
                k = Node::Plus;
                break;
            case '?':
                k = Node::Opt;
                break;
            default:
                return atom;
        }
        // Takes one postfix only. In "a**" the second "*" comes to Atom as the start of a new
        // factor and is refused there.
        ++i;
        NodePtr rep = Make(k);
        rep->kids.push_back(std::move(atom));
        return rep;
    }
    NodePtr Atom()
    {
        const unsigned char b = Peek();
        if (b == '(') {
            ++i;
            NodePtr n = Alternation();
            if (AtEnd() || Peek() != ')') throw std::invalid_argument("missing )");
            ++i;
            return n;
        }
        // "|" and ")" need no test here, since Concatenation stops before them.
        if (b == '*' || b == '+' || b == '?' || b == ']' || b == '^' || b == '$')
            throw std::invalid_argument("unsupported atom");
        NodePtr set = Make(Node::Set);
        if (b == '.') {
            ++i;
            set->negated = true;  // "." is the negated empty class
            return set;
        }
        if (b == '[') return Class();
        const unsigned c = ReadLiteral();
        set->ranges.push_back({c, c});
        return set;
    }
    NodePtr Class()
    {
        ++i;  // [
        NodePtr set = Make(Node::Set);
        if (!AtEnd() && Peek() == '^') {
            set->negated = true;
            ++i;
        }
        // Refuses "[]" and "[^]" alike; a "]" can be a member only as "\]".
        if (!AtEnd() && Peek() == ']') throw std::invalid_argument("empty class");
        while (!AtEnd() && Peek() != ']') {
            const unsigned lo = ReadLiteral();
            unsigned hi = lo;
            // A "-" makes a range only between two members: "[a-c]" gives the pair {0x61, 0x63},
            // while in "[a-]" and "[-a]" it is a member itself.
            if (i + 1 < s.size() && Peek() == '-' && s[i + 1] != ']') {
                ++i;
                hi = ReadLiteral();
                if (hi < lo) throw std::invalid_argument("bad range");
            }
            set->ranges.push_back({lo, hi});
        }
        if (AtEnd()) throw std::invalid_argument("missing ]");
        ++i;
        return set;
    }
};

// The characters of a text: codes and the byte offset where each starts.
struct Chars {
    std::vector<unsigned> codes;
    // A one-byte character followed by a two-byte one gives the offsets 0, 1, 3.
    std::vector<int> offsets;  // one more than codes: the end
};

Chars Decode(std::string_view t)
{
    Chars c;
    std::size_t i = 0;
    while (i < t.size()) {
        c.offsets.push_back(static_cast<int>(i));
        const unsigned char b = static_cast<unsigned char>(t[i]);
        if (DBCSCharLength(t, i) == 2) {
            c.codes.push_back(b * 256u + static_cast<unsigned char>(t[i + 1]));
            i += 2;
        } else {
            c.codes.push_back(b);
            i += 1;
        }
    }
    c.offsets.push_back(static_cast<int>(t.size()));
    return c;
}

bool InSet(const Node& n, unsigned c)
{
    bool member = false;
    for (auto [lo, hi] : n.ranges) member = member || (lo <= c && c <= hi);
    // A plain class takes just what it lists, so an escaped line feed in the pattern can match
    // code 10; the exclusions below bind negated sets alone.
    if (!n.negated) return member;
    const bool dotChar = c != 0 && c != 10 && c != 13 && c <= RE_MaxDotCode;
    return dotChar && !member;
}

using Positions = std::vector<bool>;

// Position p is the boundary before character p, and m is the end of the text; from must have m +
// 1 entries, as the result does.
Positions Ends(const Node& n, const Positions& from, const Chars& text)
{
    const std::size_t m = text.codes.size();
    Positions out(m + 1, false);
    switch (n.kind) {
        case Node::Set:
            for (std::size_t p = 0; p < m; ++p)
                if (from[p] && InSet(n, text.codes[p])) out[p + 1] = true;
            return out;
        case Node::Concat: {
            // Each kid starts from all the ends of the one before it, so every way of splitting
            // the text is followed at once and no backtracking is needed.
            Positions cur = from;
            for (const auto& k : n.kids) cur = Ends(*k, cur, text);
            return cur;
        }
        case Node::Alt:
            for (const auto& k : n.kids) {
                const Positions e = Ends(*k, from, text);
                for (std::size_t p = 0; p <= m; ++p) out[p] = out[p] || e[p];
            }
            return out;
        case Node::Opt:
            out = Ends(*n.kids[0], from, text);
            for (std::size_t p = 0; p <= m; ++p) out[p] = out[p] || from[p];
            return out;
        case Node::Star:
        case Node::Plus: {
            // Star may take its kid zero times, so the start positions count as reached; Plus
            // needs one pass first.
            Positions reach = n.kind == Node::Star ? from : Ends(*n.kids[0], from, text);
            // Repeats until a pass adds nothing. Positions are only ever added and there are m + 1
            // of them, so this ends even when the kid matches the empty string, as in "(a?)*".
            for (bool grew = true; grew;) {
                grew = false;
                const Positions e = Ends(*n.kids[0], reach, text);
                for (std::size_t p = 0; p <= m; ++p)
                    if (e[p] && !reach[p]) reach[p] = grew = true;
            }
            return reach;
        }
    }
    return out;
}

}  // namespace

std::optional<std::pair<int, int>> ReferenceMatch(std::string_view pattern, std::string_view text)
{
    const NodePtr root = Parser(pattern).Parse();
    const Chars chars = Decode(text);
    const std::size_t m = chars.codes.size();
    // Leaving out the end of a non-empty text loses no match: only an empty match could start
    // there, and without anchors it would have been found at start 0.
    for (std::size_t start = 0; start < std::max<std::size_t>(m, 1); ++start) {
        Positions from(m + 1, false);
        from[start] = true;
        const Positions e = Ends(*root, from, chars);
        // The test comes before the decrement, so p runs from m down to start itself and never
        // wraps below zero. The first hit is the longest match.
        for (std::size_t p = m + 1; p-- > start;) {
            if (e[p]) {
                // For two double-byte characters the offsets are 0, 2, 4; a match of the second
                // has start 1 and p 2, giving {3, 2}.
                const int pos = chars.offsets[start];
                return std::make_pair(pos + 1, chars.offsets[p] - pos);
            }
        }
    }
    return std::nullopt;
}
