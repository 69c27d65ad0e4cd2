// The entry list's readers on arbitrary bytes, each followed by a save and a
// reload: the round trip must keep every entry, and a load is incomplete
// only for data after a Ctrl+Z. The first input byte picks the reader.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "entries/light_strings.h"
#include "platform/text_file.h"

namespace {

std::vector<std::string> All(const TLightStrings& l)
{
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < l.Count(); ++i) out.push_back(l.Get(i));
    return out;
}

const std::string& Dir()
{
    static const std::string dir = [] {
        // tmpfs where there is one: the saves sync, and a disk would make
        // every run wait for it.
        char tmpl[] = "/dev/shm/qc_fuzz_entries_XXXXXX";
        if (access("/dev/shm", W_OK) != 0)
            std::snprintf(tmpl, sizeof tmpl, "/tmp/qc_fuzz_e_XXXXXX");
        if (!mkdtemp(tmpl)) std::abort();
        static const std::string made = tmpl;
        std::atexit([] { std::filesystem::remove_all(made); });
        return made;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string file = Dir() + "/q_data.txt", copy = Dir() + "/copy.txt";
    TLightStrings list;
    switch (data[0] % 3) {
        case 0:
            WriteWholeFile(file, bytes);
            try {
                list.LoadFromFile(file);
            } catch (const EInOutError&) {
                // Only data after a Ctrl+Z leaves the load of a regular file
                // incomplete.
                const auto z = bytes.find('\x1a');
                if (z == std::string::npos ||
                    bytes.find_first_not_of("\r\n", z + 1) == std::string::npos)
                    std::abort();
                if (list.LoadComplete()) std::abort();
                return 0;
            }
            if (list.Capacity() != list.Count()) std::abort();
            break;
        case 1:
            list.SetText(bytes);
            break;
        default:
            list.SetCommaText(bytes);
            break;
    }
    // A saved list reads back as the same entries, unless an entry holds a
    // byte that the format reads as a break or an end (CR, Ctrl+Z).
    bool representable = true;
    for (std::int32_t i = 0; i < list.Count(); ++i)
        if (list.View(i).find_first_of("\r\x1a") != std::string_view::npos) representable = false;
    if (list.Count() == 1 && list.View(0).empty()) representable = true;
    list.SaveToFile(copy);
    TLightStrings back;
    try {
        back.LoadFromFile(copy);
    } catch (const EInOutError&) {
        if (representable) std::abort();  // an entry's own Ctrl+Z may cut the file
        return 0;
    }
    if (representable && All(back) != All(list)) std::abort();
    std::int32_t index = 0, pos = 1;
    if (!bytes.empty()) list.FindText(bytes.substr(0, 3), index, pos);
    return 0;
}
