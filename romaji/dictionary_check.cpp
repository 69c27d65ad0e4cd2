#include "romaji/dictionary_check.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/encoding.h"
#include "platform/exception.h"
#include "platform/mbcs.h"
#include "platform/text_file.h"
#include "romaji/messages.h"

namespace {

namespace fs = std::filesystem;

// `line` 0: the reason is the whole file's.
std::string Unreadable(const std::string& path, long line, const std::string& reason)
{
    const std::string where = line > 0 ? std::to_string(line) + RJ_MsgAtLine : std::string();
    return RJ_MsgUnreadable + path + " (" + where + reason + ")";
}

bool IsControlByte(unsigned char b)
{
    return (b < 0x20 && b != '\t' && b != '\r' && b != '\n') || b == 0x7F;
}

// The fault of one line, or null.
const char* LineFault(std::string_view line)
{
    for (const char c : line)
        if (IsControlByte(static_cast<unsigned char>(c))) return RJ_MsgControlByte;
    std::string utf8;
    if (!TryCp932ToUtf8(line, utf8)) return RJ_MsgNotCp932;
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
        if (const char* reason = LineFault(line)) fault = Unreadable(path, number, reason);
        return !fault;
    });
    return fault;
}

// The first character of a text: one byte, or a lead byte and its trail.
std::string_view FirstChar(std::string_view text)
{
    return text.substr(0, text.empty() ? 0 : DBCSCharLength(text, 0));
}

// The words of the keys that begin alike: a query beginning so reads them
// all.
struct TWords {
    std::uint64_t Count = 0, Bytes = 0;
    TWords& operator+=(const TWords& more)
    {
        Count += more.Count;
        Bytes += more.Bytes;
        return *this;
    }
    bool TooMany() const
    {
        return Count > MaxMigemoWordsPerStart || Bytes > MaxMigemoWordBytesPerStart;
    }
};

// What the dictionary's lines hold that bounds libmigemo's work: a line is
// a key and its words, separated by tabs.
struct TShape {
    std::uint64_t MergeWork = 0;  // the sum over keys of (words of the key)^2
    std::unordered_map<std::string_view, TWords> WordsByStart;  // by the key's first character
};

// The shape, or the first line whose key or word is too long.
std::optional<std::string> MeasureLines(const std::string& path, std::string_view text,
                                        TShape& shape)
{
    std::unordered_map<std::string_view, std::uint64_t> words;
    std::optional<std::string> fault;
    ForEachLine(text, [&](long number, std::string_view line) {
        const std::size_t tab = std::min(line.find('\t'), line.size());
        if (tab > MaxMigemoKeyBytes) fault = Unreadable(path, number, RJ_MsgKeyTooLong);
        for (std::size_t at = tab; !fault && at < line.size();) {
            const std::size_t end = std::min(line.find('\t', at + 1), line.size());
            if (end - at - 1 > MaxMigemoWordBytes)
                fault = Unreadable(path, number, RJ_MsgWordTooLong);
            ++words[line.substr(0, tab)];
            shape.WordsByStart[FirstChar(line.substr(0, tab))] += TWords{1, end - at - 1};
            at = end;
        }
        return !fault;
    });
    for (const auto& [key, n] : words) shape.MergeWork += n * n;
    return fault;
}

// The romaji letters' first characters in roma2hira.dat («k»: «か», «き»,
// ...); a line is the romaji, blanks, the kana; "#" begins a comment.
std::unordered_map<char, std::vector<std::string_view>> LetterStarts(std::string_view table)
{
    std::unordered_map<char, std::vector<std::string_view>> starts;
    ForEachLine(table, [&](long, std::string_view line) {
        const std::size_t blank = line.find_first_of(" \t");
        const std::size_t kana = line.find_first_not_of(" \t", blank);
        if (line.empty() || line[0] == '#' || kana == std::string_view::npos) return true;
        starts[line[0]].push_back(FirstChar(line.substr(kana)));
        return true;
    });
    return starts;
}

// Every character's words, and every romaji letter's (its own in either
// case, and those of the kana it begins), within MaxMigemoWordsPerStart
// and MaxMigemoWordBytesPerStart.
std::optional<std::string> CheckStarts(const std::string& path, const TShape& shape,
                                       std::string_view table)
{
    auto wordsOf = [&](std::string_view start) {
        const auto it = shape.WordsByStart.find(start);
        return it == shape.WordsByStart.end() ? TWords{} : it->second;
    };
    auto tooMany = [&](std::string_view start) {
        return Unreadable(path, 0,
                          RJ_MsgTooManyWordsForOpen + Cp932ToUtf8(std::string(start)) +
                              RJ_MsgTooManyWordsForClose);
    };
    for (const auto& [start, words] : shape.WordsByStart)
        if (words.TooMany()) return tooMany(start);
    const auto letters = LetterStarts(table);
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const char upper = static_cast<char>(letter - 'a' + 'A');
        std::vector<std::string_view> starts = {std::string_view(&letter, 1),
                                                std::string_view(&upper, 1)};
        if (const auto it = letters.find(letter); it != letters.end())
            starts.insert(starts.end(), it->second.begin(), it->second.end());
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        TWords words;
        for (std::string_view start : starts) words += wordsOf(start);
        if (words.TooMany()) return tooMany(std::string_view(&letter, 1));
    }
    return std::nullopt;
}

// The file system's part. A table may be missing; the dictionary may not.
std::optional<std::string> CheckPlace(const std::string& path, bool isDictionary)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) {
        if (!isDictionary) return std::nullopt;
        return path == DebianMigemoDictionary ? std::string(RJ_MsgNoDebianDictionary)
                                              : RJ_MsgNoDictionary + path;
    }
    if (!fs::is_regular_file(status)) return Unreadable(path, 0, RJ_MsgNotRegularFile);
    const std::uintmax_t size = fs::file_size(path, ec);
    if (size > (isDictionary ? MaxMigemoFileBytes : MaxMigemoTableBytes))
        return Unreadable(path, 0, RJ_MsgTooLarge);
    if (isDictionary && size == 0)
        return RJ_MsgEmptyDictionary + path +
               (path == DebianMigemoDictionary ? RJ_MsgEmptyDebianDictionaryFix : "");
    return std::nullopt;
}

// The file's text, read whole and checked; empty for a table that is not
// there.
std::optional<std::string> CheckFile(const std::string& path, bool isDictionary, std::string& text)
{
    if (auto fault = CheckPlace(path, isDictionary)) return fault;
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;  // a table that is not there
    try {
        // refuses what grew since
        text = ReadWholeFile(path, isDictionary ? MaxMigemoFileBytes : MaxMigemoTableBytes);
    } catch (const EInOutError& e) {
        return RJ_MsgCannotOpen + e.Message();
    }
    return CheckText(path, text);
}

}  // namespace

std::optional<std::string> CheckMigemoDictionaryPlace(const std::string& DictionaryPath)
{
    return CheckPlace(DictionaryPath, true);
}

std::optional<std::string> CheckMigemoFiles(const std::string& DictionaryPath)
{
    std::string dictionary;
    if (auto fault = CheckFile(DictionaryPath, true, dictionary)) return fault;
    TShape shape;
    if (auto fault = MeasureLines(DictionaryPath, dictionary, shape)) return fault;
    if (shape.MergeWork > MaxMigemoMergeWork)
        return Unreadable(DictionaryPath, 0, RJ_MsgTooManyWords);
    const fs::path folder = fs::path(DictionaryPath).parent_path();
    std::string roma2hira;
    for (const char* table : MigemoTableFiles) {
        std::string text;
        if (auto fault = CheckFile((folder / table).string(), false, text)) return fault;
        if (std::string_view(table) == "roma2hira.dat") roma2hira = std::move(text);
    }
    return CheckStarts(DictionaryPath, shape, roma2hira);
}
