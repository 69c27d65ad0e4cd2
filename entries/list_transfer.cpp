// A transfer first tries the whole text in one conversion, which is what
// every good file takes; only a text that fails is walked line by line and
// then character by character, to name what is wrong and where.
#include "entries/list_transfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "entries/messages.h"
#include "platform/encoding.h"
#include "platform/mbcs.h"

namespace {

constexpr char Nul = 0, CtrlZ = 26;
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
// Bytes that a line to import may not hold (NUL, Ctrl+Z), and those that an
// entry to export may not hold (the same and the line breaks). In either
// encoding such a byte is always the character itself, never part of
// another.
constexpr char NotInALine[] = {Nul, CtrlZ};
constexpr char NotInAnEntry[] = {Nul, CtrlZ, '\r', '\n'};

// Whether `text` holds one of `bytes`: a memchr pass per byte, which is
// many times faster over a large text than a search for any of them.
template <std::size_t N>
bool HoldsAny(std::string_view text, const char (&bytes)[N])
{
    if (text.empty()) return false;  // memchr wants a pointer even for none
    for (char b : bytes)
        if (std::memchr(text.data(), b, text.size()) != nullptr) return true;
    return false;
}

// Calls f(line, number) for every line of `text`: CR, LF and CR LF each end
// a line, and a last line break adds no empty line.
template <class F>
void ForEachLine(std::string_view text, F f)
{
    std::int64_t number = 0;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t end = text.find_first_of("\r\n", p);
        if (end == std::string_view::npos) end = text.size();
        f(text.substr(p, end - p), ++number);
        p = end;
        if (p < text.size() && text[p] == '\r') ++p;
        if (p < text.size() && text[p] == '\n') ++p;
    }
}

std::string HexBytes(std::string_view bytes)
{
    std::string out;
    for (unsigned char b : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%s0x%02X", out.empty() ? "" : " ", b);
        out += hex;
    }
    return out;
}

// A character that a terminal shows as itself: not a control character, and
// none of the invisible ones that reorder or hide the text around them
// (general punctuation's format characters, variation selectors, the BOM,
// specials and tags).
bool ShownSafely(char32_t c)
{
    return c >= 0xA0 && !(c >= 0x2000 && c <= 0x206F) && !(c >= 0xFE00 && c <= 0xFE0F) &&
           c != 0xFEFF && !(c >= 0xFFF0 && c <= 0xFFFF) && c < 0xE0000;
}

std::string CodeOf(char32_t c)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    return code;
}

// Why a character may not go into the data file although its encoding can
// hold it, if it may not.
std::optional<std::string> ControlRefusal(char32_t c)
{
    if (c == Nul) return EN_MsgNul;
    if (c == CtrlZ) return EN_MsgCtrlZ;
    return std::nullopt;
}

// The changes that CP932 makes to a line of UTF-8 that it can hold, each
// once: 「〜」→「～」、「¥」→「￥」.
std::string ChangesOf(const std::vector<TCharChange>& changes)
{
    std::string out;
    std::unordered_set<std::string> named;
    for (const TCharChange& change : changes) {
        std::string one = "「" + change.From + "」→「" + change.To + "」";
        if (named.insert(one).second) out += (out.empty() ? "" : "、") + one;
    }
    return out + EN_MsgChangedTail;
}

// Why a line of UTF-8 cannot become an entry, if it cannot: a character
// that cannot go in at all; the text's changes when `changes` counts.
std::optional<std::string> Utf8Refusal(std::string_view line, bool changes, TRefusals& refused)
{
    std::string scratch;
    for (std::size_t i = 0; i < line.size();) {
        char32_t c = 0;
        const std::size_t n = DecodeUtf8(line.substr(i), c);
        if (n == 0) {
            refused.NotCharacters = true;
            return EN_MsgNotUtf8Head + HexBytes(line.substr(i, 1));
        }
        if (auto control = ControlRefusal(c)) return control;
        const std::string_view character = line.substr(i, n);
        if (!TryUtf8ToCp932(character, scratch)) {
            const std::string shown = ShownSafely(c) ? "「" + std::string(character) + "」" : "";
            return shown + "(" + CodeOf(c) + EN_MsgNoCp932Character;
        }
        i += n;
    }
    TStoredText stored;
    if (changes && TryUtf8ToCp932Stored(line, stored) && !stored.Changes.empty()) {
        refused.Changed = true;
        return ChangesOf(stored.Changes);
    }
    return std::nullopt;
}

// Why CP932 bytes are not a text of CP932 characters, if they are not.
std::optional<std::string> Cp932Refusal(std::string_view bytes)
{
    std::string scratch;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = DBCSCharLength(bytes, i);
        const std::string_view character = bytes.substr(i, n);
        if (!TryCp932ToUtf8(character, scratch)) return EN_MsgNotCp932Head + HexBytes(character);
        i += n;
    }
    return std::nullopt;
}

std::optional<std::string> ImportRefusal(std::string_view line, TTextEncoding encoding,
                                         TImportRules rules, TRefusals& refused)
{
    if (encoding == TTextEncoding::Utf8) return Utf8Refusal(line, !rules.Convert, refused);
    for (char c : line)
        if (auto control = ControlRefusal(static_cast<unsigned char>(c))) return control;
    auto reason = Cp932Refusal(line);
    if (reason) refused.NotCharacters = true;
    return reason;
}

// Why an entry cannot be written as one line that imports as the same
// entry, whatever the encoding, if it cannot.
std::optional<std::string> ExportRefusal(std::string_view entry)
{
    if (entry.find_first_of("\r\n") != std::string_view::npos) return EN_MsgLineBreak;
    for (char c : entry)
        if (auto control = ControlRefusal(static_cast<unsigned char>(c))) return control;
    return std::nullopt;
}

// The whole text in one conversion: its CP932 form in `cp932`, or false when
// some line is refused.
bool ConvertWhole(std::string_view text, TTextEncoding encoding, TImportRules rules,
                  std::string& cp932)
{
    if (HoldsAny(text, NotInALine)) return false;
    if (encoding == TTextEncoding::Utf8) {
        TStoredText stored;
        if (!TryUtf8ToCp932Stored(text, stored)) return false;
        if (!stored.Changes.empty() && !rules.Convert) return false;
        cp932 = std::move(stored.Cp932);
        return true;
    }
    std::string utf8;
    if (!TryCp932ToUtf8(text, utf8)) return false;
    cp932.assign(text);
    return true;
}

// Many lines come into a list at once: its slot array is sized once for
// them all (growing by 32 slots per line added would make a large import
// quadratic). Past the list's bound, the adds themselves raise its error.
void ReserveAtLeast(TLightStrings& list, std::int64_t slots)
{
    const std::int64_t bounded = std::min<std::int64_t>(slots, TLightStrings::MaxListSize);
    if (bounded > list.Capacity()) list.SetCapacity(static_cast<std::int32_t>(bounded));
}

// At least the number of lines of `text`: every CR and LF, plus one.
std::int64_t LineCountBound(std::string_view text)
{
    return static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\r') +
                                     std::count(text.begin(), text.end(), '\n')) +
           1;
}

}  // namespace

void TRefusals::Add(std::int64_t line, std::string reason)
{
    if (Listed.size() < MaxListed) Listed.push_back({line, std::move(reason)});
    ++Count;
}

TRefusals ReadImportText(std::string_view text, TTextEncoding encoding, TLightStrings& lines,
                         TImportRules rules)
{
    lines.Clear();
    if (encoding == TTextEncoding::Utf8 && text.substr(0, Utf8Bom.size()) == Utf8Bom)
        text.remove_prefix(Utf8Bom.size());
    TRefusals refused;
    std::string cp932;
    if (ConvertWhole(text, encoding, rules, cp932)) {
        // CR and LF are never part of another character in either
        // encoding, so the converted text has the same lines, which the
        // list's own line text splits as ForEachLine does (it would end at
        // a NUL, but there is none).
        lines.SetText(cp932);
        return refused;
    }
    ReserveAtLeast(lines, LineCountBound(text));
    ForEachLine(text, [&](std::string_view line, std::int64_t number) {
        if (ConvertWhole(line, encoding, rules, cp932)) {
            lines.Add(cp932);
            return;
        }
        refused.Add(number,
                    ImportRefusal(line, encoding, rules, refused).value_or(EN_MsgNotConvertible));
        if (rules.SkipBad) (refused.Rejected += line) += '\n';
    });
    if (!refused.Empty() && !rules.SkipBad) lines.Clear();
    lines.SetCapacity(lines.Count());
    return refused;
}

std::int32_t AppendNewEntries(TLightStrings& list, const TLightStrings& lines)
{
    // Views of the entries: an entry's bytes stay where they are while
    // the list grows.
    std::unordered_set<std::string_view> held;
    held.reserve(static_cast<std::size_t>(list.Count()) + static_cast<std::size_t>(lines.Count()));
    for (std::int32_t i = 0; i < list.Count(); ++i) held.insert(list.View(i));
    const std::int32_t capacity = list.Capacity();
    ReserveAtLeast(list, static_cast<std::int64_t>(list.Count()) + lines.Count());
    std::int32_t added = 0;
    for (std::int32_t i = 0; i < lines.Count(); ++i) {
        if (held.insert(lines.View(i)).second) {
            list.Add(lines.View(i));
            ++added;
        }
    }
    // What the reserve took beyond the entries added goes again, down to
    // the capacity the list had.
    list.SetCapacity(std::max(capacity, list.Count()));
    return added;
}

TRefusals WriteExportText(const TLightStrings& list, TTextEncoding encoding, TLineEnd lineEnd,
                          std::string& text)
{
    text.clear();
    const std::string_view eol = lineEnd == TLineEnd::LF ? "\n" : "\r\n";
    TRefusals refused;
    if (encoding == TTextEncoding::Utf8) {
        std::string raw;
        bool clean = true;
        for (std::int32_t i = 0; i < list.Count(); ++i) {
            const std::string_view entry = list.View(i);
            clean = clean && !HoldsAny(entry, NotInAnEntry);
            (raw += entry) += eol;
        }
        if (clean && TryCp932ToUtf8(raw, text)) return refused;
    }
    std::string utf8;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const std::string_view entry = list.View(i);
        if (auto reason = ExportRefusal(entry))
            refused.Add(i + 1, std::move(*reason));
        else if (encoding == TTextEncoding::Cp932)
            (text += entry) += eol;
        else if (TryCp932ToUtf8(entry, utf8))
            (text += utf8) += eol;
        else
            refused.Add(i + 1, Cp932Refusal(entry).value_or(EN_MsgNotConvertible));
    }
    if (!refused.Empty()) text.clear();
    return refused;
}
