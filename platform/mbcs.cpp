#include "platform/mbcs.h"

namespace {

std::string MapBytes(std::string_view s, char from, char to, int delta)
{
    std::string out(s);
    for (char& c : out)
        if (c >= from && c <= to) c = static_cast<char>(c + delta);
    return out;
}

}  // namespace

std::string AnsiLowerCase(std::string_view s) { return MapBytes(s, 'A', 'Z', 'a' - 'A'); }
std::string AnsiUpperCase(std::string_view s) { return MapBytes(s, 'a', 'z', 'A' - 'a'); }
