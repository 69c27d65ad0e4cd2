// Import and export on arbitrary bytes. The first input byte picks what the
// rest is (a file to import, or a list's entries split at CR) and the
// encoding and line end. Whatever one side accepts, the other must take
// back to the same entries (for an import, to the same bytes); whatever is
// refused hands on nothing and names lines that exist. An import that skips
// refused lines hands on every line either as an entry or as a rejected
// line.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "entries/list_transfer.h"
#include "platform/encoding.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

bool SameEntries(const TLightStrings& a, const TLightStrings& b)
{
    if (a.Count() != b.Count()) return false;
    for (std::int32_t i = 0; i < a.Count(); ++i)
        if (a.View(i) != b.View(i)) return false;
    return true;
}

void CheckRefusals(const TRefusals& r, std::int64_t lines)
{
    Check(r.Listed.size() ==
          std::min<std::size_t>(static_cast<std::size_t>(r.Count), TRefusals::MaxListed));
    for (const TRefusedLine& l : r.Listed)
        Check(l.Line >= 1 && l.Line <= lines && !l.Reason.empty());
}

// The same characters: a few characters have two codes in CP932 (the NEC
// and IBM rows), and UTF-8 brings each back under its first code.
bool SameCharacters(const TLightStrings& a, const TLightStrings& b)
{
    if (a.Count() != b.Count()) return false;
    for (std::int32_t i = 0; i < a.Count(); ++i)
        if (Cp932ToUtf8(a.View(i)) != Cp932ToUtf8(b.View(i))) return false;
    return true;
}

// Exports `list`, imports the text back, and expects the same entries: the
// same bytes when `sameBytes`, else the same characters.
void RoundTrip(const TLightStrings& list, TTextEncoding encoding, TLineEnd lineEnd, bool sameBytes)
{
    std::string text;
    Check(WriteExportText(list, encoding, lineEnd, text).Empty());
    TLightStrings back;
    Check(ReadImportText(text, encoding, back).Empty());
    Check(sameBytes ? SameEntries(list, back) : SameCharacters(list, back));
}

// The file's lines as ReadImportText counts them.
std::int64_t LinesOf(std::string_view text)
{
    std::int64_t lines = 0;
    for (std::size_t p = 0; p < text.size(); ++lines) {
        p = std::min(text.find_first_of("\r\n", p), text.size());
        if (p < text.size() && text[p] == '\r') ++p;
        if (p < text.size() && text[p] == '\n') ++p;
    }
    return lines;
}

void SkipBad(std::string_view bytes, TTextEncoding encoding, bool convert)
{
    TLightStrings list;
    const TRefusals refused = ReadImportText(bytes, encoding, list, {convert, true});
    const std::int64_t lines = LinesOf(
        encoding == TTextEncoding::Utf8 && bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3)
                                                                                : bytes);
    CheckRefusals(refused, lines);
    Check(list.Count() + refused.Count == lines);
    Check(std::count(refused.Rejected.begin(), refused.Rejected.end(), '\n') == refused.Count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto encoding = data[0] & 1 ? TTextEncoding::Cp932 : TTextEncoding::Utf8;
    const auto lineEnd = data[0] & 2 ? TLineEnd::CRLF : TLineEnd::LF;
    TLightStrings list;
    if (data[0] & 8) {  // a file to import, skipping what cannot be taken
        SkipBad(bytes, encoding, data[0] & 16);
        return 0;
    }
    if (data[0] & 4) {  // a file to import
        const TRefusals refused = ReadImportText(bytes, encoding, list);
        // no line can be further than one per byte, plus one without a break
        CheckRefusals(refused, static_cast<std::int64_t>(bytes.size()) + 1);
        if (!refused.Empty()) {
            Check(list.Count() == 0);
            return 0;
        }
        RoundTrip(list, encoding, lineEnd, true);  // an import gives each character its first code
        return 0;
    }
    for (std::size_t p = 0; p <= bytes.size();) {  // entries of any bytes but CR
        const std::size_t end = std::min(bytes.find('\r', p), bytes.size());
        list.Add(bytes.substr(p, end - p));
        p = end + 1;
    }
    std::string text;
    const TRefusals refused = WriteExportText(list, encoding, lineEnd, text);
    CheckRefusals(refused, list.Count());
    if (!refused.Empty()) {
        Check(text.empty());
        return 0;
    }
    // Bytes kept as they are come back only when they are CP932 characters,
    // which is what a UTF-8 export accepts.
    if (encoding == TTextEncoding::Cp932 &&
        !WriteExportText(list, TTextEncoding::Utf8, lineEnd, text).Empty())
        return 0;
    RoundTrip(list, encoding, lineEnd, encoding == TTextEncoding::Cp932);
    return 0;
}
