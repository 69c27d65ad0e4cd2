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
// List form: FILE ("-": standard input) is read as the data file is read
// and its entries are searched in order, with the pattern (fuzzy as the
// window's fuzzy mode) or with the window's plain search (--plain);
// "LINE POS LEN<TAB>ENTRY" for the first entry that matches (each one with
// --all), exit status 1 when none does. The file is never written. A file
// that could not be read whole (a read error, data after its Ctrl+Z) is an
// error, as in the window. A FILE that is no regular file (a pipe, a
// device, standard input) is read up to 256 MiB, as q_card --import reads
// its input; more is an error.
// --utf8: arguments, standard input, the printed pattern and the printed
// entries are UTF-8 (positions still count CP932 bytes), and a FILE that is
// UTF-8 text is read as q_card --import reads it (a BOM allowed, LF, CR LF
// or CR line ends), so that the list that q_card --export writes finds what
// the window finds; a line that CP932 cannot hold is then an error (65). A
// FILE that is no UTF-8 text (the data file itself) is read as without
// --utf8.
// A closed standard descriptor is opened on /dev/null first
// (standard_streams.h): output to a closed standard output is an error (74).
// The help is Japanese in a Japanese locale (message_language.h) and English
// elsewhere, from one table of texts; the usage lines and the errors on
// standard error keep their one English form.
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
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "entries/light_strings.h"
#include "entries/list_transfer.h"
#include "entries/lookup.h"
#include "platform/encoding.h"
#include "platform/exception.h"
#include "platform/message_language.h"
#include "platform/standard_streams.h"
#include "platform/text_file.h"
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

// The largest list read from a stream, as q_card --import bounds its input.
constexpr std::uint64_t StreamLimit = std::uint64_t{256} << 20;

// The help's texts, in English and in Japanese.
struct THelpText {
    const char* En;
    const char* Ja;
};

constexpr THelpText HelpTexts[] = {
    // The usage lines, also those of a usage error (always in English).
    {"usage: re_match [--fuzzy] [--romaji] [--lf] [--show-pattern] [--utf8] PATTERN [TEXT ...]\n"
     "       re_match [--fuzzy] [--romaji] [--plain] [--utf8] [--all] --list FILE PATTERN\n"
     "       re_match -h | --help | --version\n",
     "使い方: re_match [--fuzzy] [--romaji] [--lf] [--show-pattern] [--utf8] PATTERN [TEXT ...]\n"
     "        re_match [--fuzzy] [--romaji] [--plain] [--utf8] [--all] --list FILE PATTERN\n"
     "        re_match -h | --help | --version\n"},
    {"Matches PATTERN with q_card's regular-expression engine. For each TEXT (or\n"
     "each line of standard input) it prints \"POS LEN\": the 1-based byte position\n"
     "and the byte length of the match in the CP932 text, \"0 0\" for none. With\n"
     "--list it searches the entries of the data file FILE as the window does and\n"
     "prints \"LINE POS LEN<TAB>ENTRY\" for the first entry that matches.\n",
     "PATTERN を q_card の正規表現エンジンで照合します。TEXT ごとに (TEXT がなければ\n"
     "標準入力の 1 行ごとに) \"POS LEN\" を表示します: CP932 のテキストでの一致の\n"
     "位置 (1 から数えたバイト位置) とバイト長で、一致しなければ \"0 0\" です。\n"
     "--list では一覧のファイル FILE の項目をウィンドウと同じ順に探し、最初に一致した\n"
     "項目について \"LINE POS LEN<TAB>ENTRY\" を表示します。\n"},
    {"  --fuzzy         widen each character to its equivalent spellings\n",
     "  --fuzzy         各文字を同じ文字の別の書き方 (全角と半角、ひらがなと\n"
     "                  カタカナなど) にも広げます\n"},
    {"  --romaji        PATTERN is romaji: match what libmigemo expands it to\n",
     "  --romaji        PATTERN をローマ字とし、libmigemo が展開した表記で探します\n"},
    {"  --plain         with --list: the window's plain search, not a pattern\n",
     "  --plain         --list で、パターンでなくウィンドウの通常の検索で探します\n"},
    {"  --all           with --list: every entry that matches\n",
     "  --all           --list で、一致する項目をすべて表示します\n"},
    {"  --list FILE     search the entries of FILE (also --list=FILE; - is\n"
     "                  standard input; a pipe or device is read up to 256 MiB)\n",
     "  --list FILE     FILE の項目を探します (--list=FILE とも書けます。- は標準入力。\n"
     "                  パイプとデバイスは 256 MiB まで読みます)\n"},
    {"  --lf            LF ends a line for ^ and $ (instead of CR LF)\n",
     "  --lf            ^ と $ の行末を CR LF でなく LF にします\n"},
    {"  --show-pattern  print the preprocessed pattern first\n",
     "  --show-pattern  前処理したパターンを先に表示します\n"},
    {"  --utf8          arguments, input and output in UTF-8 instead of CP932;\n"
     "                  --list FILE as UTF-8 lines (a BOM allowed, LF or CR LF)\n",
     "  --utf8          引数、入力と出力を CP932 でなく UTF-8 で扱います。--list の\n"
     "                  FILE も UTF-8 の行です (BOM 可、改行は LF か CR LF)\n"},
    {"  -h, --help      print this help\n", "  -h, --help      この使い方を表示します\n"},
    {"  --version       print the version\n", "  --version       版を表示します\n"},
    {"Exit status: 0 done, 1 no entry matched (--list), 2 a pattern error,\n"
     "64 bad usage, 65 a text that cannot be converted, 66 FILE cannot be read,\n"
     "69 romaji search cannot be had, 70 an internal fault, 74 the output cannot\n"
     "be written.\n",
     "終了ステータス: 0 完了、1 一致する項目がない (--list)、2 パターンの誤り、\n"
     "64 使い方の誤り、65 変換できないテキスト、66 FILE を読めない、\n"
     "69 ローマ字検索が使えない、70 内部の不具合、74 出力に書き込めない。\n"},
};

const char* const UsageText = HelpTexts[0].En;

// The usage lines, then the description, the options and the statuses,
// each after a blank line.
std::string HelpText(bool japanese)
{
    std::string out;
    const std::size_t last = std::size(HelpTexts) - 1;
    for (std::size_t i = 0; i <= last; ++i)
        out += std::string(i == 1 || i == 2 || i == last ? "\n" : "") +
               (japanese ? HelpTexts[i].Ja : HelpTexts[i].En);
    return out;
}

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

// A FILE that cannot be read as a list (when no EInOutError names it).
struct NoInput {
    std::string What;
};

// "-" is standard input; any other FILE that is no regular file (a pipe, a
// device, /dev/stdin) is a stream, whose size is not known beforehand.
bool IsStream(const std::string& fileName)
{
    struct stat st {};
    return fileName == "-" ||
           (::stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode));
}

std::string ShownName(const std::string& fileName)
{
    return fileName == "-" ? StandardInputName : fileName;
}

// FILE's bytes; a stream's bounded by StreamLimit.
std::string ReadBytes(const std::string& fileName)
{
    if (fileName == "-") return ReadStandardInput(StreamLimit);
    return ReadWholeFile(fileName, IsStream(fileName) ? StreamLimit : UINT64_MAX,
                         TFileKinds::AnyButDirectory);
}

// The data file's reading over bytes already read: they are handed to the
// list as a file in memory, so that a stream's list is read exactly as the
// data file is (its line ends, its Ctrl+Z), into the list's one block.
void LoadFromBytes(const std::string& bytes, const std::string& shown, TLightStrings& list)
{
    const int fd = ::memfd_create("re_match-list", MFD_CLOEXEC);
    if (fd < 0) throw EInOutError(shown, errno);
    struct TClose {
        int Fd;
        ~TClose() { ::close(Fd); }
    } closer{fd};
    WriteAll(fd, bytes, shown);
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    try {
        list.LoadFromFile(path, TFileKinds::AnyButDirectory);
    } catch (const EInOutError& e) {
        std::string what = e.Message();
        if (const std::size_t at = what.find(path); at != std::string::npos)
            what.replace(at, path.size(), shown);
        throw NoInput{what};
    }
}

// UTF-8 lines, as q_card --import reads them; a line that cannot become an
// entry is a text that cannot be converted.
void LoadUtf8(std::string_view bytes, const std::string& shown, TLightStrings& list)
{
    const TRefusals refused = ReadImportText(bytes, TTextEncoding::Utf8, list);
    if (refused.Empty()) return;
    const TRefusedLine& first = refused.Listed.front();
    throw DataError{"「" + shown + "」: line " + std::to_string(first.Line) + ": " + first.Reason};
}

// A regular file in CP932 is read by the list itself; the rest is read
// first (a stream up to StreamLimit), then as UTF-8 lines with --utf8 when
// it is UTF-8 text, otherwise as the data file.
TLightStrings& LoadList(const Options& o, TLightStrings& list)
{
    const std::string& fileName = *o.ListFile;
    if (!o.Utf8 && !IsStream(fileName)) {
        list.LoadFromFile(fileName, TFileKinds::AnyButDirectory);
        return list;
    }
    const std::string bytes = ReadBytes(fileName);
    // CP932 text that holds any character beyond ASCII practically never is
    // UTF-8: its lead bytes 0x81 to 0x9F and its one-byte kana stand where
    // UTF-8 has trail bytes.
    if (o.Utf8 && IsUtf8(bytes))
        LoadUtf8(bytes, ShownName(fileName), list);
    else
        LoadFromBytes(bytes, ShownName(fileName), list);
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
    LoadList(o, list);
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
    ReopenClosedStandardStreams();
    std::ios::sync_with_stdio(false);
    try {
        const Options o = ParseArguments(argc, argv);
        if (o.Help || o.Version) {
            std::cout << (o.Help ? HelpText(JapaneseLocale()) : "re_match " QCARD_VERSION "\n");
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
    } catch (const NoInput& e) {
        std::cerr << "error: " << e.What << '\n';
        return ExitNoInput;
    } catch (const ERomajiUnavailable& e) {
        std::cerr << "error: " << e.Message() << '\n';
        return ExitUnavailable;
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << '\n';
        return ExitSoftware;
    }
}
