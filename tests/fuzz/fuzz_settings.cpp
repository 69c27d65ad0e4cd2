// The settings reader and the comma-text splitter on arbitrary bytes: any
// file reads as values or defaults, a written value reads back, and the
// splitter's items never exceed what it was given.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/comma_text.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    std::size_t total = 0;
    for (const std::string& item : SplitCommaText(bytes)) total += item.size();
    if (total > 4095) std::abort();

    int value = 0;
    ParseIniInteger(bytes, value);

    static const std::string path = [] {
        char tmpl[] = "/dev/shm/qc_fuzz_ini_XXXXXX";  // tmpfs: saves sync
        if (access("/dev/shm", W_OK) != 0)
            std::snprintf(tmpl, sizeof tmpl, "/tmp/qc_fuzz_i_XXXXXX");
        if (!mkdtemp(tmpl)) std::abort();
        static const std::string dir = tmpl;
        std::atexit([] { std::filesystem::remove_all(dir); });
        return dir + "/q_card.ini";
    }();
    WriteWholeFile(path, bytes);
    // A file beyond the bound is not read (nor then replaced); the written
    // key may need a few lines more than the input.
    if (bytes.size() + 32 > TIniFile::MaxFileSize) {
        try {
            TIniFile tooLarge(path);
            if (bytes.size() > TIniFile::MaxFileSize) std::abort();
        } catch (const EInOutError&) {
            if (bytes.size() <= TIniFile::MaxFileSize) std::abort();
        }
        return 0;
    }
    TIniFile ini(path);
    for (const char* key : {"top", "height", "left", "width"}) ini.ReadInteger("setting", key, -1);
    ini.WriteInteger("setting", "width", 555);
    ini.UpdateFile();
    TIniFile again(path);
    // A junk file may hide the section behind an earlier "[setting]"-like
    // line of its own, but a written key is always found again.
    if (again.ReadInteger("setting", "width", -1) != 555) std::abort();
    return 0;
}
