#include "platform/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "platform/mbcs.h"
#include "platform/messages.h"

namespace {

// An iconv descriptor per thread and direction, opened on first use: a
// descriptor costs far more to open than a short text to convert.
class TConverter {
public:
    TConverter(const char* to, const char* from) : Cd(iconv_open(to, from)) {}
    ~TConverter()
    {
        if (Open()) iconv_close(Cd);
    }
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;

    bool Open() const noexcept { return Cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const noexcept
    {
        iconv(Cd, nullptr, nullptr, nullptr, nullptr);  // the initial state
        return Cd;
    }

private:
    iconv_t Cd;
};

// One conversion through iconv, refusing anything that is not converted
// whole: an invalid or incomplete sequence, or a character the target
// cannot hold (iconv counts those as irreversible conversions).
bool Convert(const TConverter& converter, std::string_view in, std::string& out)
{
    out.clear();
    if (!converter.Open()) return false;
    iconv_t cd = converter.Get();
    std::string result(in.size() * 2 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t done = 0;
    bool ok = true;
    while (true) {
        char* dst = result.data() + done;
        std::size_t dstLeft = result.size() - done;
        std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        done = result.size() - dstLeft;
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                result.resize(result.size() * 2);
                continue;
            }
            ok = false;
        } else if (r != 0) {
            ok = false;  // irreversible: a character was replaced
        }
        break;
    }
    if (ok) {
        char* dst = result.data() + done;
        std::size_t dstLeft = result.size() - done;
        ok = iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<std::size_t>(-1);
        done = result.size() - dstLeft;
    }
    if (!ok) return false;
    result.resize(done);
    out = std::move(result);
    return true;
}

const TConverter& ToUtf8()
{
    thread_local const TConverter converter("UTF-8", "CP932");
    return converter;
}

const TConverter& ToCp932()
{
    thread_local const TConverter converter("CP932", "UTF-8");
    return converter;
}

// The characters that iconv stores as an ASCII byte, which reads back as
// another character, and the full-width ones stored in their place.
constexpr struct {
    std::string_view From, To;
} StoredForms[] = {{"\u00A5", "\uFFE5"}, {"\u203E", "\uFFE3"}};

// The length of the UTF-8 character that begins with `lead`, in text that
// iconv took as UTF-8.
std::size_t Utf8Length(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// `utf8` with ¥ and ‾ in their stored forms; the same text when it holds
// neither (nor any character whose UTF-8 begins with 0xC2 or 0xE2).
std::string WithStoredForms(std::string_view utf8)
{
    if (utf8.find_first_of("\xC2\xE2") == std::string_view::npos) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size() + 8);
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n =
            std::min(Utf8Length(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        out += StoredFormOf(utf8.substr(i, n));
        i += n;
    }
    return out;
}

// The characters of `given` that come back otherwise in `back`: iconv's
// CP932 turns one character into one, so the two texts align character by
// character.
std::vector<TCharChange> ChangesBetween(std::string_view given, std::string_view back)
{
    std::vector<TCharChange> changes;
    std::size_t i = 0, j = 0;
    while (i < given.size() && j < back.size()) {
        const std::size_t n = Utf8Length(static_cast<unsigned char>(given[i]));
        const std::size_t m = Utf8Length(static_cast<unsigned char>(back[j]));
        const std::string_view from = given.substr(i, n), to = back.substr(j, m);
        if (from != to) changes.push_back({std::string(from), std::string(to)});
        i += n;
        j += m;
    }
    return changes;
}

std::size_t Utf8Characters(std::string_view utf8)
{
    std::size_t n = 0;
    for (char b : utf8) n += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    return n;
}

std::size_t Cp932Characters(std::string_view cp932)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < cp932.size(); i += DBCSCharLength(cp932, i)) ++n;
    return n;
}

}  // namespace

bool TryCp932ToUtf8(std::string_view cp932, std::string& out)
{
    return Convert(ToUtf8(), cp932, out);
}

// iconv drops the tag characters (U+E0000 to U+E007F) without a word, and
// reports the text converted; a text that lost a character is refused.
bool TryUtf8ToCp932(std::string_view utf8, std::string& out)
{
    if (!Convert(ToCp932(), utf8, out)) return false;
    if (Cp932Characters(out) == Utf8Characters(utf8)) return true;
    out.clear();
    return false;
}

std::string Cp932ToUtf8(std::string_view cp932)
{
    std::string out;
    if (!TryCp932ToUtf8(cp932, out)) throw EConvertError(PF_MsgNotCp932Bytes);
    return out;
}

std::string Utf8ToCp932(std::string_view utf8)
{
    std::string out;
    if (!TryUtf8ToCp932(utf8, out)) throw EConvertError(PF_MsgNotCp932Chars);
    return out;
}

std::string_view StoredFormOf(std::string_view c)
{
    for (const auto& form : StoredForms)
        if (c == form.From) return form.To;
    return c;
}

bool TryUtf8ToCp932Stored(std::string_view utf8, TStoredText& out)
{
    out = TStoredText{};
    TStoredText stored;
    if (!TryUtf8ToCp932(WithStoredForms(utf8), stored.Cp932)) return false;
    if (!TryCp932ToUtf8(stored.Cp932, stored.Utf8)) return false;  // never seen
    if (stored.Utf8 != utf8) stored.Changes = ChangesBetween(utf8, stored.Utf8);
    out = std::move(stored);
    return true;
}

std::size_t DecodeUtf8(std::string_view s, char32_t& cp)
{
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = b(0);
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3, cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4, cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < n || b(1) < low || b(1) > high) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    return n;
}

bool IsUtf8(std::string_view text)
{
    char32_t cp = 0;
    for (std::size_t i = 0, n = 0; i < text.size(); i += n)
        if ((n = DecodeUtf8(text.substr(i), cp)) == 0) return false;
    return true;
}
