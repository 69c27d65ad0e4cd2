#include "app/command_line.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// ---- the texts ------------------------------------------------------------

struct TText {
    const char* Ja;
    const char* En;
};

// q_card's own options, for the parser and the help alike.
struct TOption {
    std::string_view Name, Short;  // "--import", "-h" (or empty)
    bool TakesValue;               // the next word (or "=VALUE") is its value
    const char* Shown;             // the left column of the help
    TText Help;
};

constexpr TOption Options[] = {
    {"--import",
     "",
     true,
     "--import FILE|-",
     {"FILE (UTF-8、BOM 可。- は標準入力) の行のうち\n"
      "一覧にないものを、ファイルの順に一覧の末尾へ\n"
      "加えます。",
      "append the lines of FILE (UTF-8, a BOM allowed;\n"
      "- is standard input) that the list lacks to its\n"
      "end, in the file's order"}},
    {"--replace",
     "",
     false,
     "--replace",
     {"--import で、一覧をファイルの行で置き換えます。",
      "with --import: the file's lines replace the list"}},
    {"--convert",
     "",
     false,
     "--convert",
     {"--import で、コードページ932では別の文字になる文字\n"
      "(〜 は ～ に) を含む行も、その文字に置き換えて取り込みます。",
      "with --import: also take the lines whose characters\n"
      "CP932 stores as others (〜 as ～), converted"}},
    {"--skip-bad",
     "",
     false,
     "--skip-bad",
     {"--import で、取り込める行をすべて取り込み、残りの行を\n"
      "行番号で示して、そのままの形で --rejects のファイルに\n"
      "書き出します。",
      "with --import: take every line that can be taken,\n"
      "list the rest by number and write them as they were\n"
      "to the --rejects file"}},
    {"--rejects",
     "",
     true,
     "--rejects FILE",
     {"--skip-bad で取り込まなかった行の書き出し先 (ないときは\n"
      "FILE と同じフォルダーの NAME.rejected.txt)。",
      "where --skip-bad writes the lines it did not take\n"
      "(by default NAME.rejected.txt beside FILE)"}},
    {"--export",
     "",
     false,
     "--export [FILE|-]",
     {"一覧を UTF-8 で、1 項目 1 行 (改行は LF) で\n"
      "FILE へ書き出します (ないときと - のときは標準出力)。",
      "write the list to FILE (none or -: standard output)\n"
      "in UTF-8, one entry a line, each ended by LF"}},
    {"--cp932",
     "",
     false,
     "--cp932",
     {"ファイルを UTF-8 でなくコードページ932で読みます\n"
      "(--import)。項目のバイトをそのまま書き出します (--export)。",
      "read FILE as CP932 instead of UTF-8 (--import);\n"
      "write the entries' bytes as they are (--export)"}},
    {"--crlf",
     "",
     false,
     "--crlf",
     {"--export で、改行を CR LF にします。", "with --export: end each line with CR LF"}},
    {"--help", "-h", false, "-h, --help", {"この使い方を表示します。", "print this help"}},
    {"--version", "-v", false, "-v, --version", {"版を表示します。", "print the version"}},
};

constexpr TText Synopsis = {
    "使い方: q_card --import FILE|- [--cp932] [--replace] [--convert]\n"
    "                 [--skip-bad [--rejects FILE]]\n"
    "        q_card --export [--cp932] [--crlf] [FILE|-]\n"
    "        q_card --help | --version\n",
    "usage: q_card --import FILE|- [--cp932] [--replace] [--convert]\n"
    "                [--skip-bad [--rejects FILE]]\n"
    "       q_card --export [--cp932] [--crlf] [FILE|-]\n"
    "       q_card --help | --version\n"};

constexpr TText Description = {
    "一覧 (q_data.txt) をテキストファイルから取り込み、テキストファイルへ\n"
    "書き出します。ディスプレイは要りません。オプションを付けずに起動すると\n"
    "ウィンドウを開きます (Qt のオプション -platform、-style、-reverse など\n"
    "はウィンドウに渡します)。\n",
    "Brings the list (q_data.txt) in from a text file and takes it out to one,\n"
    "without a display. Started without options, q_card opens its window (the\n"
    "toolkit's options, -platform, -style, -reverse and the others, go to it).\n"};

constexpr TText Statuses = {
    "終了ステータス: 0 完了、1 答える人のいない終了 (シグナル、セッションの\n"
    "終わり) で保存に失敗した、または起動を断った (一覧を別のプログラムか\n"
    "利用者が使っている)、64 使い方の誤り、65 取り込めない・書き出せない行が\n"
    "ある (何も書いていません)、66 ファイルか一覧を読めない、69 ウィンドウを\n"
    "開くディスプレイがない、70 内部の不具合、73 ファイルに書き込めない、\n"
    "75 一覧をウィンドウか取り込みが使っている、または取り込みの間に書き換え\n"
    "られた。\n",
    "Exit status: 0 done, 1 a save that failed when nobody could answer (a\n"
    "termination signal, the session's end) or a start refused (the list held by\n"
    "another program or user), 64 bad usage, 65 lines that cannot be brought in\n"
    "or out (nothing was written), 66 the file or the list cannot be read, 69 no\n"
    "display to open the window on, 70 an internal fault, 73 a file cannot be\n"
    "written, 75 the list is held by a window or an import, or changed during\n"
    "the import.\n"};

const char* Pick(const TText& text, bool japanese)
{
    return japanese ? text.Ja : text.En;
}

// ---- the toolkit's options ----------------------------------------------

struct TToolkitOption {
    std::string_view Name;
    bool TakesValue;
    bool Joined = false;  // also "-name=VALUE"
};

// QGuiApplication's, QApplication's and the X11 platform's own options.
constexpr TToolkitOption ToolkitOptions[] = {
    {"-platform", true},
    {"-platformpluginpath", true},
    {"-platformtheme", true},
    {"-plugin", true},
    {"-qmljsdebugger", true, true},
    {"-qwindowgeometry", true},
    {"-qwindowicon", true},
    {"-qwindowtitle", true},
    {"-session", true},
    {"-display", true},
    {"-geometry", true},
    {"-title", true},
    {"-icon", true},
    {"-name", true},
    {"-visual", true},
    {"-style", true, true},
    {"-stylesheet", true, true},
    {"-reverse", false},
    {"-widgetcount", false},
    {"-testability", false},
    {"-nograb", false},
    {"-dograb", false},
    {"-sync", false},
};

// ---- the parser ---------------------------------------------------------

std::string UsageMessage(const std::string& what)
{
    return "q_card: " + what + "\n" + Synopsis.Ja + "詳しくは q_card --help で表示します。\n";
}

[[noreturn]] void Fault(const std::string& what)
{
    throw TUsageError{UsageMessage(what)};
}

bool NamesAnOption(std::string_view word)
{
    for (const TOption& option : Options)
        if (word == option.Name || (!option.Short.empty() && word == option.Short)) return true;
    return false;
}

class TParser {
public:
    TParser(int argc, const char* const* argv) : Argc(argc), Argv(argv) {}
    TCommandLine Parse();

private:
    void Word(std::string_view word);
    bool ToolkitOption(std::string_view word);
    bool OwnOption(std::string_view word);
    void SetOption(const TOption& option, std::string_view value);
    std::string_view NextValue(std::string_view option, const char* what);
    TCommandLine Checked() const;

    int Argc;
    const char* const* Argv;
    int At = 1;
    bool OptionsEnded = false;
    bool Import = false, Export = false, Help = false, Version = false;
    std::vector<std::string> Operands;
    TCommandLine Result;
};

TCommandLine TParser::Parse()
{
    for (; At < Argc; ++At) Word(Argv[At]);
    return Checked();
}

void TParser::Word(std::string_view word)
{
    if (OptionsEnded || word == "-" || !word.starts_with('-')) {
        Operands.emplace_back(word);
    } else if (word == "--") {
        OptionsEnded = true;
    } else if (!ToolkitOption(word) && !OwnOption(word)) {
        Fault("知らないオプションです: " + std::string(word));
    }
}

// The value after `option`, the next word whatever it holds (as the toolkit
// takes it).
std::string_view TParser::NextValue(std::string_view option, const char* what)
{
    if (At + 1 >= Argc) Fault(std::string(option) + " の後に" + what + "が必要です。");
    return Argv[++At];
}

bool TParser::ToolkitOption(std::string_view word)
{
    // The toolkit takes "--name" for "-name".
    const std::string_view name = word.starts_with("--") ? word.substr(1) : word;
    for (const TToolkitOption& option : ToolkitOptions) {
        if (option.Joined && name.starts_with(std::string(option.Name) + "=")) return true;
        if (name != option.Name) continue;
        if (!option.TakesValue) return true;
        const std::string_view value = NextValue(word, "値");
        if (option.Name == "-platform") Result.Platform = std::string(value);
        return true;
    }
    return false;
}

bool TParser::OwnOption(std::string_view word)
{
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    for (const TOption& option : Options) {
        if (name != option.Name && (option.Short.empty() || name != option.Short)) continue;
        if (equals != std::string_view::npos && !option.TakesValue)
            Fault(std::string(name) + " は値を取りません。");
        SetOption(option, equals != std::string_view::npos ? word.substr(equals + 1)
                          : option.TakesValue              ? NextValue(name, "ファイル名")
                                                           : std::string_view());
        return true;
    }
    return false;
}

void TParser::SetOption(const TOption& option, std::string_view value)
{
    const std::string_view name = option.Name;
    if (name == "--import") {
        // "--import --replace FILE": the option is no file name.
        if (value.empty() || NamesAnOption(value))
            Fault(
                "--import の後にファイル名が必要です (--import FILE のように、すぐ後に書きます)。");
        Import = true;
        Result.File = std::string(value);
    }
    Export = Export || name == "--export";
    Result.Replace = Result.Replace || name == "--replace";
    Result.Cp932 = Result.Cp932 || name == "--cp932";
    Result.Crlf = Result.Crlf || name == "--crlf";
    Result.Convert = Result.Convert || name == "--convert";
    Result.SkipBad = Result.SkipBad || name == "--skip-bad";
    if (name == "--rejects") {
        if (value.empty() || NamesAnOption(value)) Fault("--rejects の後にファイル名が必要です。");
        Result.Rejects = std::string(value);
    }
    Help = Help || name == "--help";
    Version = Version || name == "--version";
}

TCommandLine TParser::Checked() const
{
    TCommandLine r = Result;
    if (Help || Version) {
        r.Command = Help ? TCommand::Help : TCommand::Version;
        return r;
    }
    const bool flags =
        r.Replace || r.Cp932 || r.Crlf || r.Convert || r.SkipBad || !r.Rejects.empty();
    if (!Import && !Export && !flags) {
        if (!Operands.empty()) Fault("余分な引数です: " + Operands.front());
        return r;  // the window
    }
    if (Import == Export) Fault("--import か --export のどちらか一つを指定してください。");
    if (r.Replace && !Import) Fault("--replace は --import とだけ使えます。");
    if (r.Crlf && !Export) Fault("--crlf は --export とだけ使えます。");
    if (r.Convert && !Import) Fault("--convert は --import とだけ使えます。");
    if (r.SkipBad && !Import) Fault("--skip-bad は --import とだけ使えます。");
    if (!r.Rejects.empty() && !r.SkipBad) Fault("--rejects は --skip-bad とだけ使えます。");
    if (Import && !Operands.empty())
        Fault("--import のファイルは --import FILE の形で一つだけ指定します。");
    if (Export && Operands.size() > 1) Fault("--export の書き出し先は一つだけです。");
    r.Command = Import ? TCommand::Import : TCommand::Export;
    if (Export && !Operands.empty()) r.File = Operands.front();
    return r;
}

}  // namespace

TCommandLine ParseCommandLine(int argc, const char* const* argv)
{
    return TParser(argc, argv).Parse();
}

std::string HelpText(bool japanese)
{
    std::string out = Pick(Synopsis, japanese);
    out += "\n";
    out += Pick(Description, japanese);
    out += "\n";
    for (const TOption& option : Options) {
        std::string left = std::string("  ") + option.Shown;
        left.resize(std::max<std::size_t>(left.size() + 2, 22), ' ');
        std::string_view help = Pick(option.Help, japanese);
        // Each further line of the text under the first one's column.
        for (std::size_t nl; (nl = help.find('\n')) != std::string_view::npos;) {
            out += left;
            out += help.substr(0, nl);
            out += "\n";
            left.assign(22, ' ');
            help.remove_prefix(nl + 1);
        }
        out += left;
        out += help;
        out += "\n";
    }
    out += "\n";
    out += Pick(Statuses, japanese);
    return out;
}
