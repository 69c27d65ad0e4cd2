// re_match: the engine's command-line front.
//
//   re_match [--fuzzy] [--lf] [--show-pattern] [--utf8] PATTERN [TEXT ...]
//   re_match [--fuzzy | --plain] [--utf8] [--all] --list FILE PATTERN
//
// Per-text form: one line "POS LEN" per TEXT (1-based byte position and byte
// length, "0 0" for no match); without TEXT arguments every line of standard
// input (its LF removed) is a text. --fuzzy switches the fuzzy-character
// dictionary on (before the pattern is assigned, as the window does), --lf
// selects LF as the line separator, --show-pattern first prints the
// preprocessed pattern.
// List form: FILE is read as the data file is read and its entries are
// searched in order, with the pattern (fuzzy as the window's fuzzy mode) or
// with the window's plain search (--plain); "LINE POS LEN<TAB>ENTRY" for the
// first entry that matches (each one with --all), exit status 1 when none
// does. The file is never written. A file that could not be read whole (a
// read error, data after its Ctrl+Z) is an error, as in the window.
// --utf8: arguments, standard input, the printed pattern and the printed
// entries are UTF-8 (positions still count CP932 bytes).
//
// Exit status: 0 success, 1 no entry matched (list form), 2 pattern error
// ("error: MESSAGE (position N)" on standard error, nothing on standard
// output), 64 bad usage, 65 a text that cannot be converted (--utf8),
// 66 FILE cannot be read, 70 an internal fault.
#include "entries/light_strings.h"
#include "platform/encoding.h"
#include "platform/exception.h"
#include "regexp/components.h"
#include "regexp/scanner.h"

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int ExitNoMatch = 1;
constexpr int ExitPatternError = 2;
constexpr int ExitUsage = 64;
constexpr int ExitDataError = 65;
constexpr int ExitNoInput = 66;
constexpr int ExitSoftware = 70;

constexpr const char* UsageText =
    "usage: re_match [--fuzzy] [--lf] [--show-pattern] [--utf8] PATTERN [TEXT ...]\n"
    "       re_match [--fuzzy | --plain] [--utf8] [--all] --list FILE PATTERN\n";

struct UsageError {
    std::string What;
};

// A text that cannot be converted between UTF-8 and CP932.
struct DataError {
    std::string What;
};

struct Options {
    bool Fuzzy = false, Plain = false, LF = false, ShowPattern = false, Utf8 = false, All = false;
    std::optional<std::string> ListFile;
    std::string Pattern;
    std::vector<std::string> Texts;
};

bool SetFlag(Options& o, const std::string& a)
{
    bool* flag = a == "--fuzzy"          ? &o.Fuzzy
                 : a == "--plain"        ? &o.Plain
                 : a == "--lf"           ? &o.LF
                 : a == "--show-pattern" ? &o.ShowPattern
                 : a == "--utf8"         ? &o.Utf8
                 : a == "--all"          ? &o.All
                                         : nullptr;
    if (flag == nullptr)
        return false;
    *flag = true;
    return true;
}

void CheckCombination(const Options& o)
{
    if (o.ListFile) {
        if (o.LF || o.ShowPattern)
            throw UsageError{"--lf and --show-pattern belong to the per-text form"};
        if (o.Fuzzy && o.Plain)
            throw UsageError{"--fuzzy and --plain exclude each other"};
        if (!o.Texts.empty())
            throw UsageError{"the list form takes no TEXT"};
    } else if (o.Plain || o.All) {
        throw UsageError{"--plain and --all need --list FILE"};
    }
}

Options ParseArguments(int argc, char** argv)
{
    Options o;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a.rfind("--", 0) != 0)
            break;
        if (a == "--list") {
            if (++i >= argc)
                throw UsageError{"--list needs a FILE"};
            o.ListFile = argv[i];
        } else if (!SetFlag(o, a)) {
            throw UsageError{"unknown option " + a};
        }
    }
    if (i >= argc)
        throw UsageError{"PATTERN is missing"};
    o.Pattern = argv[i++];
    for (; i < argc; ++i)
        o.Texts.emplace_back(argv[i]);
    CheckCombination(o);
    return o;
}

std::string ToCp932(const Options& o, const std::string& s)
{
    if (!o.Utf8)
        return s;
    std::string out;
    if (!TryUtf8ToCp932(s, out))
        throw DataError{"the text cannot be held in CP932"};
    return out;
}

std::string ToOutput(const Options& o, const std::string& s)
{
    if (!o.Utf8)
        return s;
    std::string out;
    if (!TryCp932ToUtf8(s, out))
        throw DataError{"an entry is not valid CP932 text"};
    return out;
}

void PrintMatch(TAWKStr& re, const std::string& text)
{
    std::int32_t pos = 0, len = 0;
    re.Match(text, pos, len);
    std::cout << pos << ' ' << len << '\n';
}

int RunPerText(const Options& o, TAWKStr& re)
{
    if (o.ShowPattern)
        std::cout << ToOutput(o, re.CacheText(re.CurrentIndex())) << '\n';
    if (!o.Texts.empty()) {
        for (const std::string& t : o.Texts)
            PrintMatch(re, ToCp932(o, t));
        return 0;
    }
    std::string line;
    while (std::getline(std::cin, line))
        PrintMatch(re, ToCp932(o, line));
    return 0;
}

void PrintEntry(const Options& o, std::int32_t index, std::int32_t pos, std::int32_t len,
                const std::string& entry)
{
    std::cout << (index + 1) << ' ' << pos << ' ' << len << '\t' << ToOutput(o, entry) << '\n';
}

int SearchRegExp(const Options& o, TAWKStr& re, const TLightStrings& list)
{
    bool any = false;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const std::string entry = list.Get(i);
        std::int32_t pos = 0, len = 0;
        if (re.Match(entry, pos, len) != 0) {
            PrintEntry(o, i, pos, len, entry);
            any = true;
            if (!o.All)
                break;
        }
    }
    return any ? 0 : ExitNoMatch;
}

int SearchPlain(const Options& o, const std::string& text, const TLightStrings& list)
{
    if (text.empty())
        throw UsageError{"--plain needs a non-empty PATTERN"};
    bool any = false;
    std::int32_t index = 0;
    for (;;) {
        std::int32_t pos = 1;
        if (!list.FindText(text, index, pos))
            break;
        PrintEntry(o, index, pos, static_cast<std::int32_t>(text.size()), list.Get(index));
        any = true;
        if (!o.All)
            break;
        ++index;
    }
    return any ? 0 : ExitNoMatch;
}

// FILE may be a pipe (--list /dev/stdin) or a device as well.
TLightStrings& LoadList(const std::string& fileName, TLightStrings& list)
{
    list.LoadFromFile(fileName, TFileKinds::AnyButDirectory);
    return list;
}

int Run(const Options& o)
{
    const std::string pattern = ToCp932(o, o.Pattern);
    if (o.ListFile && o.Plain) {
        TLightStrings list;
        return SearchPlain(o, pattern, LoadList(*o.ListFile, list));
    }
    TAWKStr re;
    if (o.Fuzzy)
        re.SetUseFuzzyCharDic(true);
    if (o.LF)
        re.SetLineSeparator(mcls_LF);
    re.SetRegExp(pattern);
    if (!o.ListFile)
        return RunPerText(o, re);
    TLightStrings list;
    return SearchRegExp(o, re, LoadList(*o.ListFile, list));
}

}  // namespace

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    try {
        const Options o = ParseArguments(argc, argv);
        const int status = Run(o);
        std::cout.flush();
        return status;
    } catch (const UsageError& e) {
        std::cerr << "re_match: " << e.What << '\n' << UsageText;
        return ExitUsage;
    } catch (const DataError& e) {
        std::cout.flush();
        std::cerr << "error: " << e.What << '\n';
        return ExitDataError;
    } catch (const ERegExpParser& e) {
        std::cerr << "error: " << e.Message() << " (position " << e.ErrorPos << ")\n";
        return ExitPatternError;
    } catch (const EInOutError& e) {
        std::cerr << "error: " << e.Message() << '\n';
        return ExitNoInput;
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << '\n';
        return ExitSoftware;
    }
}
