#include "romaji/dictionary_check.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "platform/encoding.h"
#include "platform/exception.h"
#include "platform/text_file.h"
#include "romaji/romaji_messages.h"

namespace {

namespace fs = std::filesystem;

bool IsControlByte(unsigned char b)
{
    return (b < 0x20 && b != '\t' && b != '\r' && b != '\n') || b == 0x7F;
}

// The fault of one line, or null.
const char* LineFault(std::string_view line)
{
    for (const char c : line)
        if (IsControlByte(static_cast<unsigned char>(c))) return RomajiMessages::ControlByte;
    std::string utf8;
    if (!TryCp932ToUtf8(line, utf8)) return RomajiMessages::NotCp932;
    return nullptr;
}

// Calls f(line number, line) for every line (without its LF); stops when f
// returns false.
template <class F>
void ForEachLine(std::string_view text, F&& f)
{
    long number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!f(++number, line)) return;
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

// The whole text at once first (one conversion); a line at a time only to
// name the line at fault.
std::optional<std::string> CheckText(const std::string& path, std::string_view text)
{
    bool clean = true;
    for (const char c : text) clean = clean && !IsControlByte(static_cast<unsigned char>(c));
    std::string utf8;
    if (clean && TryCp932ToUtf8(text, utf8)) return std::nullopt;
    // CP932 has no state across a line break: some line is at fault.
    std::optional<std::string> fault;
    ForEachLine(text, [&](long number, std::string_view line) {
        if (const char* reason = LineFault(line))
            fault = RomajiMessages::Unreadable(path, number, reason);
        return !fault;
    });
    return fault;
}

// A line is a key and its words, separated by tabs.
std::uint64_t MergeWork(std::string_view text)
{
    std::unordered_map<std::string_view, std::uint64_t> words;
    ForEachLine(text, [&](long, std::string_view line) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string_view::npos) {
            std::uint64_t& n = words[line.substr(0, tab)];
            for (std::size_t i = tab; i < line.size(); ++i) n += line[i] == '\t' ? 1 : 0;
        }
        return true;
    });
    std::uint64_t work = 0;
    for (const auto& [key, n] : words) work += n * n;
    return work;
}

// The file system's part. A table may be missing; the dictionary may not.
std::optional<std::string> CheckPlace(const std::string& path, bool isDictionary)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) {
        if (!isDictionary) return std::nullopt;
        return path == DebianMigemoDictionary ? std::string(RomajiMessages::NoDebianDictionary)
                                              : RomajiMessages::NoDictionary(path);
    }
    if (!fs::is_regular_file(status))
        return RomajiMessages::Unreadable(path, 0, RomajiMessages::NotRegularFile);
    const std::uintmax_t size = fs::file_size(path, ec);
    if (size > MaxMigemoFileBytes)
        return RomajiMessages::Unreadable(path, 0, RomajiMessages::TooLarge);
    if (isDictionary && size == 0)
        return RomajiMessages::EmptyDictionary(path) +
               (path == DebianMigemoDictionary ? RomajiMessages::EmptyDebianDictionaryFix : "");
    return std::nullopt;
}

std::optional<std::string> CheckFile(const std::string& path, bool isDictionary)
{
    if (auto fault = CheckPlace(path, isDictionary)) return fault;
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;  // a table that is not there
    std::string text;
    try {
        text = ReadWholeFile(path, MaxMigemoFileBytes);  // refuses what grew since
    } catch (const EInOutError& e) {
        return RomajiMessages::CannotOpen(e.Message());
    }
    if (auto fault = CheckText(path, text)) return fault;
    if (MergeWork(text) > MaxMigemoMergeWork)
        return RomajiMessages::Unreadable(path, 0, RomajiMessages::TooManyWords);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckMigemoDictionaryPlace(const std::string& DictionaryPath)
{
    return CheckPlace(DictionaryPath, true);
}

std::optional<std::string> CheckMigemoFiles(const std::string& DictionaryPath)
{
    if (auto fault = CheckFile(DictionaryPath, true)) return fault;
    const fs::path folder = fs::path(DictionaryPath).parent_path();
    for (const char* table : MigemoTableFiles)
        if (auto fault = CheckFile((folder / table).string(), false)) return fault;
    return std::nullopt;
}
