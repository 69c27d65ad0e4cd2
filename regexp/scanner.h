// Character codes and the pattern scanner: the bottom layer of the engine.
//
// Takes:    CP932 (Shift-JIS) byte strings; positions count bytes from 1.
// Hands on: `REChar` codes read one whole character at a time, and a stream
//           of `TREToken`s for the preprocessor and the parser, which read
//           Token(), Char(), CharEnd() and Index() after each GetToken().
// Owns:     a TREScanner owns a copy of its text; the free functions keep no
//           state. Every pattern error is an `ERegExpParser`; nothing here
//           catches one. A scanner that raised is reused only after SetText.
// Invariant: Index() is always in 1 .. length + 1 and never moves past the
//           end; a lead byte is never split from its trail byte except where
//           the text itself ends after a lead byte (which raises).
// Tests:    tests/regexp/test_scanner.cpp; fuzzed by tests/fuzz/fuzz_scanner.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"

// The engine's 16-bit character code. A single-byte character is its byte
// value (0x01-0xFF, half-width katakana included); a double-byte character
// is lead byte * 256 + trail byte, so it is at least 0x8100. 0 means that no
// character follows: the readers return it at the end of the text.
using REChar = std::uint16_t;

// The code space. A text yields the codes 1 .. RE_MaxTextCode; the three
// codes at the top are never read from a text, so later stages use them as
// labels of their own.
// The last code "." matches: lead byte 0xFC with trail byte 0xFC, the last
// character code page 932 can encode (no trail byte lies above 0xFC).
inline constexpr REChar RE_MaxDotCode = 0xFCFC;
// The highest code a text can yield: the last lead byte with the highest
// byte after it, whether or not the code page defines that pair.
inline constexpr REChar RE_MaxTextCode = 0xFCFF;
// The labels the NFA lays for a line-head and a line-tail anchor (the
// component may choose others, above RE_MaxTextCode and below the empty
// label).
inline constexpr REChar RE_LineHeadCode = 0xFFFD;
inline constexpr REChar RE_LineTailCode = 0xFFFE;
// The empty label of an NFA transition: it reads nothing.
inline constexpr REChar RE_EmptyLabel = 0xFFFF;

// The characters QuoteMetaChars escapes, in this order. The hyphen, braces
// and other punctuation are deliberately not in it.
inline constexpr std::array<REChar, 12> REMetaChars = {'^', '(', '|', ')', '+', '*',
                                                       '?', '.', '[', ']', '$', '\\'};

// A pattern error: a fixed Japanese message (UTF-8, the display's encoding)
// and the 1-based byte position in the scanned text at which it was found.
// The position is taken as a 16-bit unsigned number and stored zero-extended,
// so ErrorPos is the position modulo 65536 (0 .. 65535); callers pass their
// index unchanged and the reduction happens here, in one place.
class ERegExpParser : public Exception {
public:
    ERegExpParser(const std::string& Msg, std::int64_t Pos)
        : Exception(Msg), ErrorPos(static_cast<std::uint16_t>(Pos))
    {
    }
    static ERegExpParser CreatePos(const std::string& Msg, std::int64_t Pos)
    {
        return ERegExpParser(Msg, Pos);
    }

    std::int32_t ErrorPos;
};

// --- Character routines --------------------------------------------------
// `Index` is a 1-based byte index passed by reference.

// Reads the character starting at byte Index and advances Index past it (by
// 1 or 2). Returns 0 and leaves Index unchanged when Index < 1 or Index >
// length. Raises RE_MsgBadDoubleByte at Index when the byte there
// is a lead byte and the last byte of Str. A zero byte inside Str is read as
// code 0 and Index still advances by 1.
REChar GetREChar(std::string_view Str, int& Index);

// Moves Index back over the character that ends just before it. Does nothing
// when Index is 1 or beyond length + 1. The byte at Index - 2 counts as a
// lead byte only in context (walking from the first byte: a byte after a
// lead byte is a trail byte whatever its value; a zero byte ends the walk
// and every byte from it on counts as single).
void UngetREChar(std::string_view Str, int& Index);

// Reads the character at P in a zero-terminated buffer and advances P past
// it; returns 0 at the terminating zero without moving P. A lead byte that is
// directly followed by the terminator is returned as a single-byte code and P
// moves onto the terminator: the reader never reads or moves past it.
REChar PCharGetREChar(const char*& P);

// The one- or two-byte string of a code: two bytes when the high byte is a
// lead byte, else the low byte alone (0x1234 becomes the single byte 0x34).
std::string RECharToStr(REChar Ch);

// 0..15 for '0'-'9', 'A'-'F', 'a'-'f'; -1 for every other code (the whole
// 16-bit code is compared: a double-byte character is never a digit).
int HexCharToInt(REChar Ch);
// 0..7 for '0'-'7'; -1 otherwise.
int OctCharToInt(REChar Ch);

// Decodes the escape whose backslash has just been read: Index stands on the
// byte after the backslash and ends after the sequence. \b \n \r \t (lower
// case only) give 8 10 13 9; \x hex digits; \0-\7 octal digits; any other
// character stands for itself. Raises RE_MsgNeedCharAfterBackslash at
// length + 1 when Str ends after the backslash.
REChar GetEscapedREChar(std::string_view Str, int& Index);
// After "\x": up to 4 hex digits. Raises RE_MsgBadHex.
REChar GetHexREChar(std::string_view Str, int& Index);
// Index on the first octal digit: up to 6 digits, at most 0xFFFF. Raises
// RE_MsgBadOct.
REChar GetOctREChar(std::string_view Str, int& Index);

// A copy of Str with a backslash before every character of REMetaChars.
// Raises like GetREChar when Str ends in a lead byte.
std::string QuoteMetaChars(std::string_view Str);

// --- Scanner ---------------------------------------------------------------

// Token kinds; the numbers are relied on by every reader of tokens.
enum TREToken : std::uint8_t {
    retk_Char = 0,       // a character or escape; in a class, one member
    retk_CharRange = 1,  // in a class only: Char() .. CharEnd()
    retk_Union = 2,      // |
    retk_LPar = 3,       // (
    retk_RPar = 4,       // )
    retk_Star = 5,       // *
    retk_Plus = 6,       // +
    retk_QMark = 7,      // ?
    retk_LBra = 8,       // [ not followed by ^
    retk_LBraNeg = 9,    // [^   (Char() is '[')
    retk_RBra = 10,      // ]    in either mode
    retk_Dot = 11,       // .
    retk_LHead = 12,     // ^
    retk_LTail = 13,     // $
    retk_End = 14,       // end of the pattern (normal mode only), Char() 0
};

// Turns a pattern into tokens. Two modes: normal (the initial mode) and
// bracket, entered on retk_LBra / retk_LBraNeg and left on retk_RBra. A
// pattern that ends inside a class always raises RE_MsgNeedRBracket;
// at the end of the text in normal mode GetToken returns retk_End again and
// again without moving Index(). The scanner records no token start: a caller
// that needs a token's span notes Index() before and after GetToken().
class TREScanner {
public:
    explicit TREScanner(std::string Str = {});
    virtual ~TREScanner() = default;
    TREScanner(const TREScanner&) = default;
    TREScanner& operator=(const TREScanner&) = default;

    // Restarts the scan over Str: Index() 1, normal mode.
    void SetText(std::string Str);

    // Reads the next token in the current mode, sets Token(), Char() and,
    // for a range, CharEnd(), switches the mode where the token requires it
    // and returns the kind. The only call the parser and preprocessor use to
    // advance.
    TREToken GetToken();

    // The two scanning steps behind GetToken; they set the same fields and
    // leave the mode alone.
    virtual TREToken GetTokenStd();
    virtual TREToken GetTokenInBracket();

    TREToken Token() const noexcept { return FToken; }      // kind read last
    REChar Char() const noexcept { return FChar; }          // its character
    REChar CharEnd() const noexcept { return FCharEnd; }    // range end only
    int Index() const noexcept { return FIndex; }           // next unread byte
    bool InBracket() const noexcept { return FInBracket; }  // bracket mode?
    const std::string& Text() const noexcept { return FText; }

private:
    void StepBack();

    std::string FText;
    int FIndex = 1;
    TREToken FToken = retk_Char;
    REChar FChar = 0;
    REChar FCharEnd = 0;
    bool FInBracket = false;
    // For each byte of FText: is it a lead byte in context? Lets the scanner
    // step back in constant time where UngetREChar walks from the start.
    std::vector<bool> FLeadInContext;
};
