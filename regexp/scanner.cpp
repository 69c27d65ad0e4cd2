#include "regexp/scanner.h"

#include <algorithm>
#include <cstring>

#include "platform/mbcs.h"
#include "regexp/messages.h"

namespace {

// The largest code an octal escape may give.
constexpr unsigned kMaxOctValue = 0xFFFF;
// "\x" takes at most four digits, octal escapes at most six: the digit
// counters start at 1 and the loops run while they are below these.
constexpr int kHexCounterLimit = 5;
constexpr int kOctCounterLimit = 7;

unsigned char ByteAt(std::string_view s, int index)  // 1-based
{
    return static_cast<unsigned char>(s[static_cast<std::size_t>(index - 1)]);
}

int Length(std::string_view s)
{
    return static_cast<int>(s.size());
}

// Is the byte at 1-based `pos` a lead byte in context, as a walk from the
// first byte would classify it? A zero byte anywhere before `pos` (even as
// a trail byte) ends the walk, so the byte counts as single. Otherwise it is
// a lead byte exactly when a character starts there.
bool IsLeadInContext(std::string_view s, int pos)
{
    if (!IsDBCSLeadByte(ByteAt(s, pos))) return false;
    if (std::memchr(s.data(), 0, static_cast<std::size_t>(pos - 1)) != nullptr) return false;
    const auto* first = reinterpret_cast<const unsigned char*>(s.data());
    return IsDBCSBoundary(first, first + (pos - 1));
}

// The escape decoders, shared by the free functions (which step back with
// UngetREChar) and the scanner (which steps back with its own table).
template <typename Unget>
REChar DecodeHex(std::string_view str, int& index, Unget unget)
{
    REChar value = 0;
    int counter = 1;
    REChar c = GetREChar(str, index);
    int digit = HexCharToInt(c);
    while (c != 0 && digit != -1 && counter < kHexCounterLimit) {
        value = static_cast<REChar>(value * 16 + digit);
        c = GetREChar(str, index);
        digit = HexCharToInt(c);
        ++counter;
    }
    if (counter == 1) throw ERegExpParser(RE_MsgBadHex, index);
    if (c != 0) unget(index);
    return value;
}

template <typename Unget>
REChar DecodeOct(std::string_view str, int& index, Unget unget)
{
    unsigned value = 0;
    int counter = 1;
    REChar c = GetREChar(str, index);
    int digit = OctCharToInt(c);
    while (c != 0 && digit != -1 && counter < kOctCounterLimit) {
        const unsigned next = value * 8 + static_cast<unsigned>(digit);
        if (next > kMaxOctValue) throw ERegExpParser(RE_MsgBadOct, index);
        value = next;
        c = GetREChar(str, index);
        digit = OctCharToInt(c);
        ++counter;
    }
    if (counter == 1) throw ERegExpParser(RE_MsgBadOct, index);
    if (c != 0) unget(index);
    return static_cast<REChar>(value);
}

template <typename Unget>
REChar DecodeEscape(std::string_view str, int& index, Unget unget)
{
    const REChar c = GetREChar(str, index);
    switch (c) {
        case 0:
            throw ERegExpParser(RE_MsgNeedCharAfterBackslash, index);
        case 'b':
            return 8;
        case 'n':
            return 10;
        case 'r':
            return 13;
        case 't':
            return 9;
        case 'x':
            return DecodeHex(str, index, unget);
        default:
            break;
    }
    if (OctCharToInt(c) == -1) return c;
    unget(index);  // the first digit is read again by the octal decoder
    return DecodeOct(str, index, unget);
}

auto FreeUnget(std::string_view str)
{
    return [str](int& index) { UngetREChar(str, index); };
}

}  // namespace

// --- Character routines ----------------------------------------------------

REChar GetREChar(std::string_view Str, int& Index)
{
    if (Index < 1 || Index > Length(Str)) return 0;
    const unsigned char b = ByteAt(Str, Index);
    if (!IsDBCSLeadByte(b)) {
        ++Index;
        return b;
    }
    if (Index == Length(Str)) throw ERegExpParser(RE_MsgBadDoubleByte, Index);
    const REChar c = static_cast<REChar>(b * 256 + ByteAt(Str, Index + 1));
    Index += 2;
    return c;
}

void UngetREChar(std::string_view Str, int& Index)
{
    if (Index <= 1 || Index > Length(Str) + 1) return;
    if (Index >= 3 && IsLeadInContext(Str, Index - 2))
        Index -= 2;
    else
        Index -= 1;
}

REChar PCharGetREChar(const char*& P)
{
    if (*P == 0) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(P);
    const REChar c = ReadDBCSChar(p);
    P = reinterpret_cast<const char*>(p);
    return c;
}

std::string RECharToStr(REChar Ch)
{
    const auto high = static_cast<unsigned char>(Ch >> 8);
    const auto low = static_cast<char>(Ch & 0xFF);
    if (IsDBCSLeadByte(high)) return std::string{static_cast<char>(high), low};
    return std::string(1, low);
}

int HexCharToInt(REChar Ch)
{
    if (Ch >= '0' && Ch <= '9') return Ch - '0';
    if (Ch >= 'A' && Ch <= 'F') return Ch - 'A' + 10;
    if (Ch >= 'a' && Ch <= 'f') return Ch - 'a' + 10;
    return -1;
}

int OctCharToInt(REChar Ch)
{
    if (Ch >= '0' && Ch <= '7') return Ch - '0';
    return -1;
}

REChar GetEscapedREChar(std::string_view Str, int& Index)
{
    return DecodeEscape(Str, Index, FreeUnget(Str));
}

REChar GetHexREChar(std::string_view Str, int& Index)
{
    return DecodeHex(Str, Index, FreeUnget(Str));
}

REChar GetOctREChar(std::string_view Str, int& Index)
{
    return DecodeOct(Str, Index, FreeUnget(Str));
}

std::string QuoteMetaChars(std::string_view Str)
{
    // Reads until GetREChar returns 0, so a zero byte ends the copy just as
    // it ends a pattern for the scanner.
    std::string result;
    result.reserve(Str.size());
    int index = 1;
    for (REChar c = GetREChar(Str, index); c != 0; c = GetREChar(Str, index)) {
        for (REChar meta : REMetaChars) {
            if (meta == c) {
                result += '\\';
                break;
            }
        }
        result += RECharToStr(c);
    }
    return result;
}

// --- Scanner -----------------------------------------------------------------

TREScanner::TREScanner(std::string Str)
{
    SetText(std::move(Str));
}

void TREScanner::SetText(std::string Str)
{
    FText = std::move(Str);
    FIndex = 1;
    FInBracket = false;
    // Classify every byte once, as UngetREChar's walk would: after a lead
    // byte comes a trail byte; the first zero byte, in whatever role, ends
    // the walk and every byte from it on counts as single.
    FLeadInContext.assign(FText.size(), false);
    const std::size_t walkEnd = std::min(FText.find('\0'), FText.size());
    for (std::size_t i = 0; i < walkEnd; ++i) {
        if (IsDBCSLeadByte(static_cast<unsigned char>(FText[i]))) {
            FLeadInContext[i] = true;
            ++i;
        }
    }
}

// Exactly UngetREChar on FText and FIndex, in constant time.
void TREScanner::StepBack()
{
    if (FIndex <= 1 || FIndex > Length(FText) + 1) return;
    if (FIndex >= 3 && FLeadInContext[static_cast<std::size_t>(FIndex - 3)])
        FIndex -= 2;
    else
        FIndex -= 1;
}

TREToken TREScanner::GetToken()
{
    if (!FInBracket) {
        const TREToken kind = GetTokenStd();
        if (kind == retk_LBra || kind == retk_LBraNeg) FInBracket = true;
        return kind;
    }
    const TREToken kind = GetTokenInBracket();
    if (kind == retk_RBra) FInBracket = false;
    return kind;
}

TREToken TREScanner::GetTokenStd()
{
    const REChar c = GetREChar(FText, FIndex);
    FChar = c;
    TREToken kind = retk_Char;
    switch (c) {
        case 0:
            kind = retk_End;
            break;
        case '$':
            kind = retk_LTail;
            break;
        case '(':
            kind = retk_LPar;
            break;
        case ')':
            kind = retk_RPar;
            break;
        case '*':
            kind = retk_Star;
            break;
        case '+':
            kind = retk_Plus;
            break;
        case '.':
            kind = retk_Dot;
            break;
        case '?':
            kind = retk_QMark;
            break;
        case '|':
            kind = retk_Union;
            break;
        case ']':
            kind = retk_RBra;
            break;
        case '^':
            kind = retk_LHead;
            break;
        case '[': {
            const REChar next = GetREChar(FText, FIndex);
            if (next == 0) throw ERegExpParser(RE_MsgNeedRBracket, FIndex);
            if (next == '^') {
                kind = retk_LBraNeg;
            } else {
                StepBack();
                kind = retk_LBra;
            }
            break;
        }
        case '\\':
            FChar = DecodeEscape(FText, FIndex, [this](int&) { StepBack(); });
            break;
        default:
            break;
    }
    FToken = kind;
    return kind;
}

TREToken TREScanner::GetTokenInBracket()
{
    REChar c = GetREChar(FText, FIndex);
    FChar = c;
    if (c == 0) throw ERegExpParser(RE_MsgNeedRBracket, FIndex);
    if (c == ']') {
        FToken = retk_RBra;
        return FToken;
    }
    const auto unget = [this](int&) { StepBack(); };
    if (c == '\\') c = DecodeEscape(FText, FIndex, unget);

    TREToken kind = retk_Char;
    const REChar d = GetREChar(FText, FIndex);
    if (d == '-') {
        REChar e = GetREChar(FText, FIndex);
        if (e == 0) throw ERegExpParser(RE_MsgNeedRBracket, FIndex);
        if (e == ']') {
            StepBack();  // over the "]", which then closes the class
            StepBack();  // over the "-", which is read next as a member
        } else {
            if (e == '\\') e = DecodeEscape(FText, FIndex, unget);
            if (e < c) throw ERegExpParser(RE_MsgBadRange, FIndex);
            kind = retk_CharRange;
            FCharEnd = e;
        }
    } else if (d == 0) {
        throw ERegExpParser(RE_MsgNeedRBracket, FIndex);
    } else {
        StepBack();
    }
    FChar = c;
    FToken = kind;
    return kind;
}
