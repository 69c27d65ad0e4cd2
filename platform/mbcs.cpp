/*
 * Converts case by copying the text and mapping each byte through a function fixed at compile
 * time, so the length never changes.
 */
#include "platform/mbcs.h"

namespace {

template <unsigned char (*Convert)(unsigned char) noexcept>
std::string MapBytes(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(Convert(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string AnsiLowerCase(std::string_view s)
{
    return MapBytes<AnsiLowerChar>(s);
}
std::string AnsiUpperCase(std::string_view s)
{
    return MapBytes<AnsiUpperChar>(s);
}
