// Romaji search on arbitrary bytes. The first byte chooses:
//  - even: the rest is a dictionary. What the checks accept, libmigemo
//    opens and expands queries with: nothing may crash, loop or leak (the
//    checks exist because libmigemo's reader trusts its input). It runs
//    in this process (TMigemoSession, what the program's libmigemo child
//    runs), so that its crash is the fuzzer's finding, with its stack;
//  - odd: the rest (at most 24 bytes) is a query against Debian's
//    dictionary, when it is there: its expansion compiles, with and without
//    the widening, or raises ERegExpParser; and a query without upper-case
//    letters and zero bytes matches its own text whole (libmigemo keeps
//    the query among its spellings, and every character of it is a
//    literal once escaped).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/text_file.h"
#include "regexp/awk_str.h"
#include "romaji/dictionary_check.h"
#include "romaji/migemo_session.h"
#include "romaji/romaji_expander.h"

namespace {

// The longest query tried: a few words; longer ones only slow the search.
constexpr std::size_t MaxQueryBytes = 24;

void Check(bool ok)
{
    if (!ok) std::abort();
}

const std::string& DictionaryPath()
{
    static const std::string path = [] {
        char tmpl[] = "/dev/shm/qc_fuzz_migemo_XXXXXX";  // tmpfs: saves sync
        if (access("/dev/shm", W_OK) != 0)
            std::snprintf(tmpl, sizeof tmpl, "/tmp/qc_fuzz_m_XXXXXX");
        if (!mkdtemp(tmpl)) std::abort();
        static const std::string dir = tmpl;
        std::atexit([] { std::filesystem::remove_all(dir); });
        return dir + "/migemo-dict";
    }();
    return path;
}

void Dictionary(const std::string& bytes)
{
    WriteWholeFile(DictionaryPath(), bytes);
    if (CheckMigemoFiles(DictionaryPath())) return;  // refused before libmigemo reads it
    try {
        TMigemoSession session(DictionaryPath());
        for (const char* query : {"ka", "k", "toukyou", "Ka"}) session.Query(query);
    } catch (const ERomajiUnavailable&) {
        // libmigemo opened nothing usable: a fault for people
    }
}

void Query(const std::string& query)
{
    static TRomajiExpander expander(DebianMigemoDictionary);
    static const bool usable = expander.Unavailable().empty();
    if (!usable) return;
    std::string pattern;
    try {
        pattern = expander.Expand(query);
    } catch (const ERegExpParser&) {
        return;  // a lead byte without its trail byte
    }
    const bool selfMatch = std::none_of(query.begin(), query.end(),
                                        [](char c) { return c == '\0' || (c >= 'A' && c <= 'Z'); });
    for (const bool fuzzy : {false, true}) {
        TAWKStr re;
        re.SetUseFuzzyCharDic(fuzzy);
        try {
            re.SetRegExp(pattern);
        } catch (const ERegExpParser&) {
            continue;  // too complex
        }
        std::int32_t pos = 0, len = 0;
        re.Match(query, pos, len);
        Check(!selfMatch || query.empty() ||
              (pos == 1 && len == static_cast<std::int32_t>(query.size())));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        Dictionary(rest);
    else
        Query(rest.substr(0, MaxQueryBytes));
    return 0;
}
