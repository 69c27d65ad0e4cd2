/*
 * Four short entry points share one iconv routine, which builds its result in a local buffer and
 * hands it over only when the whole input converted. The Try pair returns that verdict, and the
 * throwing pair calls the Try pair and turns false into EConvertError. Each call opens and closes
 * its own descriptor, so no conversion state passes between calls.
 */
#include "platform/encoding.h"

#include <iconv.h>

#include <cerrno>

namespace {

// One conversion through iconv, refusing anything that is not converted
// whole: an invalid or incomplete sequence, or a character the target
// cannot hold (iconv counts those as irreversible conversions).
bool Convert(const char* to, const char* from, std::string_view in, std::string& out)
{
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // A starting guess, not a bound: ten half-width katakana are 10 bytes in CP932 but 30 in
    // UTF-8, so the 24 bytes reserved here run out and the E2BIG branch doubles them.
    std::string result(in.size() * 2 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t done = 0;
    bool ok = true;
    while (true) {
        char* dst = result.data() + done;
        std::size_t dstLeft = result.size() - done;
        std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // Taken before the error is examined, because iconv keeps what it wrote before E2BIG;
        // resize may move the buffer, so dst is rebuilt from this count.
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
    iconv_close(cd);
    if (!ok) return false;
    result.resize(done);
    out = std::move(result);
    return true;
}

}  // namespace

bool TryCp932ToUtf8(std::string_view cp932, std::string& out)
{
    return Convert("UTF-8", "CP932", cp932, out);
}

bool TryUtf8ToCp932(std::string_view utf8, std::string& out)
{
    return Convert("CP932", "UTF-8", utf8, out);
}

std::string Cp932ToUtf8(std::string_view cp932)
{
    std::string out;
    if (!TryCp932ToUtf8(cp932, out))
        throw EConvertError("コードページ932の文字でないバイトが含まれています");
    return out;
}

std::string Utf8ToCp932(std::string_view utf8)
{
    std::string out;
    if (!TryUtf8ToCp932(utf8, out))
        throw EConvertError("コードページ932で表せない文字が含まれています");
    return out;
}
