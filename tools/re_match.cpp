// re_match: the engine's command-line front.
//
//   re_match [--fuzzy] [--romaji] [--lf] [--show-pattern] [--utf8] PATTERN [TEXT ...]
//   re_match [--fuzzy] [--romaji] [--plain] [--utf8] [--all] --list FILE PATTERN
//   re_match -h | --help | --version
//
// Per-text form: one line "POS LEN" per TEXT (1-based byte position and byte
// length, "0 0" for no match); without TEXT arguments every line of standard
// input (its LF removed) is a text. --fuzzy switches the fuzzy-character
// dictionary on (before the pattern is assigned, as the window does), --lf
// selects LF as the line separator, --show-pattern first prints the
// preprocessed pattern. --romaji takes PATTERN for a romaji query, as the
// window's romaji search does: libmigemo's expression for it (with its
// dictionary, QCARD_MIGEMO_DICT or Debian's) is the pattern compiled, widened
// too with --fuzzy.
// List form: FILE is read as the data file is read and its entries are
// searched in order, with the pattern (fuzzy as the window's fuzzy mode) or
// with the window's plain search (--plain); "LINE POS LEN<TAB>ENTRY" for the
// first entry that matches (each one with --all), exit status 1 when none
// does. The file is never written. A file that could not be read whole (a
// read error, data after its Ctrl+Z) is an error, as in the window.
// --utf8: arguments, standard input, the printed pattern and the printed
// entries are UTF-8 (positions still count CP932 bytes).
//
// Options come first and begin with "--" (a value as "--list FILE" or
// "--list=FILE"); "-h" is the one short word. The first other argument, or
// the one after "--", is PATTERN, so a pattern or text that begins with "-"
// is still a pattern or text.
// Exit status: 0 success, 1 no entry matched (list form), 2 pattern error
// ("error: MESSAGE (position N)" on standard error, nothing on standard
// output), 64 bad usage, 65 a text that cannot be converted (--utf8),
// 66 FILE cannot be read, 69 romaji search unavailable (no libmigemo or no
// usable dictionary: the reason on standard error), 70 an internal fault,
// 74 standard output cannot be written. The help text below names the
// options that the man page (doc/re_match.1.in) names.
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "entries/light_strings.h"
#include "entries/lookup.h"
#include "platform/encoding.h"
#include "platform/exception.h"
#include "regexp/awk_str.h"
#include "regexp/scanner.h"
#include "romaji/romaji_expander.h"
#include "search/search.h"

namespace {

constexpr int ExitNoMatch = 1;
constexpr int ExitPatternError = 2;
constexpr int ExitUsage = 64;
constexpr int ExitDataError = 65;
constexpr int ExitNoInput = 66;
constexpr int ExitUnavailable = 69;
constexpr int ExitSoftware = 70;
constexpr int ExitIoError = 74;

constexpr const char* UsageText =
    "usage: re_match [--fuzzy] [--romaji] [--lf] [--show-pattern] [--utf8] PATTERN [TEXT ...]\n"
    "       re_match [--fuzzy] [--romaji] [--plain] [--utf8] [--all] --list FILE PATTERN\n"
    "       re_match -h | --help | --version\n";

constexpr const char* HelpText =
    "\n"
    "Matches PATTERN with q_card's regular-expression engine. For each TEXT (or\n"
    "each line of standard input) it prints \"POS LEN\": the 1-based byte position\n"
    "and the byte length of the match in the CP932 text, \"0 0\" for none. With\n"
    "--list it searches the entries of the data file FILE as the window does and\n"
    "prints \"LINE POS LEN<TAB>ENTRY\" for the first entry that matches.\n"
    "\n"
    "  --fuzzy         widen each character to its equivalent spellings\n"
    "  --romaji        PATTERN is romaji: match what libmigemo expands it to\n"
    "  --plain         with --list: the window's plain search, not a pattern\n"
    "  --all           with --list: every entry that matches\n"
    "  --list FILE     search the entries of FILE (also --list=FILE)\n"
    "  --lf            LF ends a line for ^ and $ (instead of CR LF)\n"
    "  --show-pattern  print the preprocessed pattern first\n"
    "  --utf8          arguments, input and output in UTF-8 instead of CP932\n"
    "  -h, --help      print this help\n"
    "  --version       print the version\n"
    "\n"
    "Exit status: 0 done, 1 no entry matched (--list), 2 a pattern error,\n"
    "64 bad usage, 65 a text that cannot be converted, 66 FILE cannot be read,\n"
    "69 romaji search cannot be had, 70 an internal fault, 74 the output cannot\n"
    "be written.\n";

struct UsageError {
    std::string What;
};

// A text that cannot be converted between UTF-8 and CP932.
struct DataError {
    std::string What;
};

struct Options {
    bool Help = false, Version = false;
    bool Fuzzy = false, Romaji = false, Plain = false, LF = false, ShowPattern = false,
         Utf8 = false, All = false;
    std::optional<std::string> ListFile;
    std::string Pattern;
    std::vector<std::string> Texts;
};

bool SetFlag(Options& o, const std::string& a)
{
    bool* flag = a == "--fuzzy"          ? &o.Fuzzy
                 : a == "--romaji"       ? &o.Romaji
                 : a == "--plain"        ? &o.Plain
                 : a == "--lf"           ? &o.LF
                 : a == "--show-pattern" ? &o.ShowPattern
                 : a == "--utf8"         ? &o.Utf8
                 : a == "--all"          ? &o.All
                                         : nullptr;
    if (flag == nullptr) return false;
    *flag = true;
    return true;
}

void CheckCombination(const Options& o)
{
    if (o.ListFile) {
        if (o.LF || o.ShowPattern)
            throw UsageError{"--lf and --show-pattern belong to the per-text form"};
        if ((o.Fuzzy || o.Romaji) && o.Plain)
            throw UsageError{"--fuzzy and --romaji exclude --plain"};
        if (!o.Texts.empty()) throw UsageError{"the list form takes no TEXT"};
    } else if (o.Plain || o.All) {
        throw UsageError{"--plain and --all need --list FILE"};
    }
}

// Takes the option at argv[i] (and its value, when given apart); false when
// it ends the parse: help or version asked for.
bool TakeOption(Options& o, int argc, char** argv, int& i)
{
    const std::string a = argv[i];
    if (a == "-h" || a == "--help" || a == "--version") {
        (a == "--version" ? o.Version : o.Help) = true;
        return false;
    }
    const auto equals = a.find('=');
    const std::string name = a.substr(0, equals);
    if (name == "--list") {
        if (equals != std::string::npos)
            o.ListFile = a.substr(equals + 1);
        else if (++i < argc)
            o.ListFile = argv[i];
        else
            throw UsageError{"--list needs a FILE"};
    } else if (!SetFlag(o, name)) {
        throw UsageError{"unknown option " + name};
    } else if (equals != std::string::npos) {
        throw UsageError{name + " takes no value"};
    }
    return true;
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
        if (a.rfind("--", 0) != 0 && a != "-h") break;
        if (!TakeOption(o, argc, argv, i)) return o;
    }
    if (i >= argc) throw UsageError{"PATTERN is missing"};
    o.Pattern = argv[i++];
    for (; i < argc; ++i) o.Texts.emplace_back(argv[i]);
    CheckCombination(o);
    return o;
}

std::string ToCp932(const Options& o, const std::string& s)
{
    if (!o.Utf8) return s;
    std::string out;
    if (!TryUtf8ToCp932(s, out)) throw DataError{"the text cannot be held in CP932"};
    return out;
}

std::string ToOutput(const Options& o, const std::string& s)
{
    if (!o.Utf8) return s;
    std::string out;
    if (!TryCp932ToUtf8(s, out)) throw DataError{"an entry is not valid CP932 text"};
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
    if (o.ShowPattern) std::cout << ToOutput(o, re.ProcessedRegExp()) << '\n';
    if (!o.Texts.empty()) {
        for (const std::string& t : o.Texts) PrintMatch(re, ToCp932(o, t));
        return 0;
    }
    std::string line;
    while (std::getline(std::cin, line)) PrintMatch(re, ToCp932(o, line));
    return 0;
}

// "LINE POS LEN<TAB>ENTRY" for each entry that `findFrom` finds (the first
// one, or with --all every one), as the window's lookup steps through them.
template <class F>
int PrintFound(const Options& o, const TLightStrings& list, const F& findFrom)
{
    bool any = false;
    for (std::optional<TEntryHit> hit = findFrom(0); hit;
         hit = o.All ? findFrom(hit->Index + 1) : std::nullopt) {
        std::cout << (hit->Index + 1) << ' ' << hit->Pos << ' ' << hit->Len << '\t'
                  << ToOutput(o, list.Get(hit->Index)) << '\n';
        any = true;
    }
    return any ? 0 : ExitNoMatch;
}

// FILE may be a pipe (--list /dev/stdin) or a device as well.
TLightStrings& LoadList(const std::string& fileName, TLightStrings& list)
{
    list.LoadFromFile(fileName, TFileKinds::AnyButDirectory);
    return list;
}

// The search the options ask for, as the window has its menu's.
TSearchKind KindOf(const Options& o)
{
    if (o.Plain) return {TSearchMode::Plain, false};
    return {o.Romaji ? TSearchMode::Romaji : TSearchMode::Pattern, o.Fuzzy};
}

int Run(const Options& o)
{
    const std::string pattern = ToCp932(o, o.Pattern);
    const TSearchKind kind = KindOf(o);
    if (!kind.Compiled() && pattern.empty()) throw UsageError{"--plain needs a non-empty PATTERN"};
    TAWKStr re;
    if (o.LF) re.SetLineSeparator(mcls_LF);
    TSearch search(re);
    std::optional<TRomajiExpander> romaji;
    if (kind.Mode == TSearchMode::Romaji) romaji.emplace();
    search.Assign(pattern, kind, romaji ? &*romaji : nullptr);
    if (!o.ListFile) return RunPerText(o, re);
    TLightStrings list;
    LoadList(*o.ListFile, list);
    return PrintFound(o, list, [&](std::int32_t from) { return search.Find(list, from); });
}

// Output that cannot be written (a full disk, a closed pipe) is a fault,
// never a success.
int Flushed(int status)
{
    if (std::cout.flush()) return status;
    std::cerr << "error: standard output cannot be written\n";
    return ExitIoError;
}

}  // namespace

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    try {
        const Options o = ParseArguments(argc, argv);
        if (o.Help || o.Version) {
            std::cout << (o.Help ? std::string(UsageText) + HelpText
                                 : "re_match " QCARD_VERSION "\n");
            return Flushed(0);
        }
        return Flushed(Run(o));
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
    } catch (const ERomajiUnavailable& e) {
        std::cerr << "error: " << e.Message() << '\n';
        return ExitUnavailable;
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << '\n';
        return ExitSoftware;
    }
}
