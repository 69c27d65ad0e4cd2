// Random patterns and texts for the differential tests, each stream from
// one seed and one alphabet, so that a failure is repeated by running the
// test again. Test-only.
#pragma once

#include <random>
#include <string>
#include <utility>
#include <vector>

struct TGenAlphabet {
    std::vector<std::string> Atoms;   // the pattern's smallest parts
    std::vector<std::string> Pieces;  // the text's parts
    unsigned MaxPieces = 9;           // a text has fewer pieces than this ...
    unsigned LongEvery = 0;           // ... but one in LongEvery has 20 to 79 (0: none)
};

class TPatternGen {
public:
    TPatternGen(unsigned Seed, TGenAlphabet Alphabet) : FRng(Seed), FAlphabet(std::move(Alphabet))
    {
    }

    // A pattern that parses, as a tree Depth levels deep at most: an atom, a
    // concatenation, an alternation, or a group or atom with "*", "+", "?"
    // or nothing after it.
    std::string Pattern(int Depth)
    {
        switch (Depth <= 0 ? 0 : Below(6)) {
            case 0:
            case 1:
                return Atom();
            case 2:
                return Pattern(Depth - 1) + Pattern(Depth - 1);
            case 3:
                return Pattern(Depth - 1) + "|" + Pattern(Depth - 1);
            case 4:
                return "(" + Pattern(Depth - 1) + ")" + Postfix();
            default:
                return Atom() + Postfix();
        }
    }
    // The same with "^" in front and "$" behind, each one time in four.
    std::string AnchoredPattern(int Depth)
    {
        std::string p = Below(4) == 0 ? "^" : "";
        p += Pattern(Depth);
        if (Below(4) == 0) p += "$";
        return p;
    }
    // One to MaxLength atoms in a row, whatever the syntax makes of them
    // (with operators among the atoms, many do not parse).
    std::string Tokens(unsigned MaxLength)
    {
        std::string p;
        for (unsigned n = 1 + Below(MaxLength); n > 0; --n) p += Atom();
        return p;
    }
    std::string Text()
    {
        const unsigned n = FAlphabet.LongEvery != 0 && Below(FAlphabet.LongEvery) == 0
                               ? 20 + Below(60)
                               : Below(FAlphabet.MaxPieces);
        std::string t;
        for (unsigned i = 0; i < n; ++i)
            t += FAlphabet.Pieces[Below(static_cast<unsigned>(FAlphabet.Pieces.size()))];
        return t;
    }
    unsigned Below(unsigned N) { return static_cast<unsigned>(FRng() % N); }

private:
    const std::string& Atom()
    {
        return FAlphabet.Atoms[Below(static_cast<unsigned>(FAlphabet.Atoms.size()))];
    }
    const char* Postfix()
    {
        static const char* const ops[] = {"*", "+", "?", ""};
        return ops[Below(4)];
    }

    std::mt19937 FRng;
    TGenAlphabet FAlphabet;
};
