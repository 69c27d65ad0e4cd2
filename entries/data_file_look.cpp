#include "entries/data_file_look.h"

#include <algorithm>

#include "platform/encoding.h"

namespace {

bool BeyondAscii(std::string_view s)
{
    return std::any_of(s.begin(), s.end(), [](char c) { return (c & 0x80) != 0; });
}

}  // namespace

// A list in CP932 stops the walk at its first entry beyond ASCII, so that
// a start over a large list pays nothing for the look.
TDataFileLook LookAtDataFile(const TLightStrings& list, std::uint64_t fileSize)
{
    TDataFileLook look;
    bool utf8 = true, beyondAscii = false, notCp932 = false;
    std::string scratch;
    for (std::int32_t i = 0; i < list.Count() && utf8; ++i) {
        const std::string_view entry = list.View(i);
        if (!BeyondAscii(entry)) continue;
        beyondAscii = true;
        utf8 = IsUtf8(entry);
        notCp932 = notCp932 || (utf8 && !TryCp932ToUtf8(entry, scratch));
    }
    look.Utf8 = beyondAscii && utf8 && notCp932;
    if (list.Count() == 1) {
        const std::string_view entry = list.View(0);
        look.LfOnly = entry.find('\n') != std::string_view::npos && entry.size() == fileSize;
        look.Cp932 = BeyondAscii(entry) && TryCp932ToUtf8(entry, scratch);
    }
    return look;
}
