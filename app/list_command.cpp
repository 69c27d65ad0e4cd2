#include "app/list_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sysexits.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <iostream>
#include <string>

#include "app/data_files.h"
#include "app/single_instance.h"
#include "app/toolkit_translation.h"
#include "entries/light_strings.h"
#include "entries/list_transfer.h"
#include "platform/exception.h"
#include "platform/instance_lock.h"
#include "platform/text_file.h"

namespace {

// The largest file an import reads, 256 MiB: four times a million
// generated entries in UTF-8 (58 MB), far beyond any personal list. A
// larger file is no list, and reading it whole would take that much memory
// several times over.
constexpr std::uint64_t ImportFileLimit = std::uint64_t{256} << 20;

// A fault that ends the command with its exit status; the message is for
// people (UTF-8) and goes to standard error.
struct TCommandError {
    int Status;
    std::string Message;
};

std::string Utf8(const QString& s)
{
    return s.toStdString();
}

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

class TListCommandLine {
public:
    TListCommandLine()
    {
        Parser.setApplicationDescription(Text(
            "一覧 (q_data.txt) をテキストファイルから取り込み、テキストファイルへ書き出します。\n\n"
            "  q_card --import FILE [--cp932] [--replace] [--convert] [--skip-bad [--rejects "
            "FILE]]\n"
            "  q_card --export [--cp932] [--crlf] [FILE | -]\n\n"
            "オプションを付けずに起動するとウィンドウを開きます。"));
        // A word with one dash is one option ("-v", "-h"), never letters
        // run together: so the toolkit's own options ("-reverse",
        // "-platformtheme", which hold a "v" or an "h") still open the window.
        Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        Parser.addOptions(
            {Import, Export, Replace, Cp932, Convert, SkipBad, Rejects, Crlf, Help, Version});
        Parser.addPositionalArgument(QStringLiteral("FILE"),
                                     Text("--export の書き出し先 (ないときと - のときは標準出力)"),
                                     QStringLiteral("[FILE | -]"));
    }

    // True when the arguments ask for a command (parsed or not).
    bool Parse(int argc, char** argv)
    {
        QStringList args;
        for (int i = 0; i < argc; ++i) args << QFile::decodeName(argv[i]);
        Parsed = Parser.parse(args);
        return !Parser.optionNames().isEmpty();
    }

    int Run() const;

private:
    void CheckUsage() const;
    bool NamesAnOption(const QString& word) const;
    [[noreturn]] void UsageError(const QString& what) const;
    std::string RejectsFile(const std::string& input) const;
    TTextEncoding Encoding() const
    {
        return Parser.isSet(Cp932) ? TTextEncoding::Cp932 : TTextEncoding::Utf8;
    }

    QCommandLineParser Parser;
    const QCommandLineOption Import{
        QStringLiteral("import"),
        Text("FILE (UTF-8、BOM 可) "
             "の行のうち一覧にないものを、ファイルの順に一覧の末尾へ加えます。"),
        QStringLiteral("FILE")};
    const QCommandLineOption Export{
        QStringLiteral("export"),
        Text("一覧を UTF-8 で、1 項目 1 行 (改行は LF) で書き出します。")};
    const QCommandLineOption Replace{QStringLiteral("replace"),
                                     Text("--import で、一覧をファイルの行で置き換えます。")};
    const QCommandLineOption Cp932{
        QStringLiteral("cp932"),
        Text("ファイルを UTF-8 でなく CP932 で読みます "
             "(--import)。項目のバイトをそのまま書き出します (--export)。")};
    const QCommandLineOption Convert{
        QStringLiteral("convert"),
        Text("--import で、CP932 では別の文字になる文字 (〜 は ～ に) を含む行も、"
             "その文字に置き換えて取り込みます。")};
    const QCommandLineOption SkipBad{
        QStringLiteral("skip-bad"),
        Text("--import で、取り込める行をすべて取り込み、残りの行を行番号で示して、"
             "そのままの形で --rejects のファイルに書き出します。")};
    const QCommandLineOption Rejects{
        QStringLiteral("rejects"),
        Text("--skip-bad で取り込まなかった行の書き出し先 (ないときは FILE と同じフォルダの "
             "NAME.rejected.txt)。"),
        QStringLiteral("FILE")};
    const QCommandLineOption Crlf{QStringLiteral("crlf"),
                                  Text("--export で、改行を CR LF にします。")};
    const QCommandLineOption Help{{QStringLiteral("h"), QStringLiteral("help")},
                                  Text("この使い方を表示します。")};
    const QCommandLineOption Version{{QStringLiteral("v"), QStringLiteral("version")},
                                     Text("版を表示します。")};
    bool Parsed = false;
};

bool TListCommandLine::NamesAnOption(const QString& word) const
{
    for (const QCommandLineOption* option :
         {&Import, &Export, &Replace, &Cp932, &Convert, &SkipBad, &Rejects, &Crlf, &Help, &Version})
        for (const QString& name : option->names())
            if (word == QLatin1Char('-') + name || word == QLatin1String("--") + name) return true;
    return false;
}

void TListCommandLine::UsageError(const QString& what) const
{
    throw TCommandError{EX_USAGE,
                        "q_card: " + Utf8(what) + "\n使い方は q_card --help で表示します。"};
}

void TListCommandLine::CheckUsage() const
{
    if (!Parsed) {
        const QStringList unknown = Parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            QStringList shown;
            for (const QString& name : unknown)
                shown << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
            UsageError(Text("知らないオプションです: ") + shown.join(QStringLiteral(", ")));
        }
        // The toolkit's two other faults, in the program's language.
        static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
        static const QRegularExpression unexpected(
            QStringLiteral("^Unexpected value after '(.*)'\\.$"));
        const QString error = Parser.errorText();
        if (const auto m = missing.match(error); m.hasMatch())
            UsageError(m.captured(1) + Text(" の後にファイル名が必要です。"));
        if (const auto m = unexpected.match(error); m.hasMatch())
            UsageError(m.captured(1) + Text(" は値を取りません。"));
        UsageError(error);
    }
    const bool import = Parser.isSet(Import), exp = Parser.isSet(Export);
    if (import == exp) UsageError(Text("--import か --export のどちらか一つを指定してください。"));
    // "--import --replace FILE": the parser takes the option for the file.
    if (import && NamesAnOption(Parser.value(Import)))
        UsageError(Text(
            "--import の後にファイル名が必要です (--import FILE のように、すぐ後に書きます)。"));
    if (Parser.isSet(Replace) && !import)
        UsageError(Text("--replace は --import とだけ使えます。"));
    if (Parser.isSet(Crlf) && !exp) UsageError(Text("--crlf は --export とだけ使えます。"));
    for (const QCommandLineOption* option : {&Convert, &SkipBad})
        if (Parser.isSet(*option) && !import)
            UsageError("--" + option->names().first() + Text(" は --import とだけ使えます。"));
    if (Parser.isSet(Rejects) && !Parser.isSet(SkipBad))
        UsageError(Text("--rejects は --skip-bad とだけ使えます。"));
    if (Parser.isSet(Rejects) && NamesAnOption(Parser.value(Rejects)))
        UsageError(Text("--rejects の後にファイル名が必要です。"));
    const qsizetype files = Parser.positionalArguments().size();
    if (import && files > 0)
        UsageError(Text("--import のファイルは --import FILE の形で一つだけ指定します。"));
    if (exp && files > 1) UsageError(Text("--export の書き出し先は一つだけです。"));
}

// ---- the data file -------------------------------------------------------------

struct TDataFiles {
    std::string List, Lock;
};

TDataFiles DataFiles()
{
    const TDataPlace place = OpenDataPlace();
    for (const QString& note : place.Notes) std::cerr << "q_card: " << note.toStdString() << "\n";
    if (!place.Refusal.isEmpty())
        throw TCommandError{EX_CANTCREAT, "q_card: " + place.Refusal.toStdString()};
    const QString& folder = place.Folder;
    return {NativeFilePath(folder, DataFileName),
            QFile::encodeName(TSingleInstance::LockFilePath(folder)).toStdString()};
}

// NAME.rejected.txt beside `input`: "list.txt" gives "list.rejected.txt".
std::string DefaultRejectsFile(const std::string& input)
{
    const std::size_t name = input.rfind('/') == std::string::npos ? 0 : input.rfind('/') + 1;
    const std::size_t dot = input.rfind('.');
    const bool extension = dot != std::string::npos && dot > name;
    return input.substr(0, extension ? dot : input.size()) + ".rejected.txt";
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

// Where --skip-bad writes the lines it does not take; empty without it. A
// stream (standard input, a pipe) has no folder to write beside.
std::string TListCommandLine::RejectsFile(const std::string& input) const
{
    if (!Parser.isSet(SkipBad)) return {};
    std::string rejects;
    if (Parser.isSet(Rejects)) {
        rejects = QFile::encodeName(Parser.value(Rejects)).toStdString();
    } else {
        struct stat st {};
        if (input == "-" || (::stat(input.c_str(), &st) == 0 && !S_ISREG(st.st_mode)))
            UsageError(
                Text("標準入力やパイプから --skip-bad で取り込むときは、"
                     "取り込まない行の書き出し先を --rejects FILE で指定してください。"));
        rejects = DefaultRejectsFile(input);
    }
    if (rejects == input || SameFile(rejects, input))
        UsageError(Text("--rejects のファイルが取り込むファイルと同じです。"));
    if (SameFile(rejects, DataFiles().List))
        UsageError(Text("--rejects のファイルが一覧のファイルそのものです。"));
    return rejects;
}

// Loads the data file; a missing one is an empty list when `missingIsEmpty`.
void LoadList(const std::string& path, TLightStrings& list, bool missingIsEmpty)
{
    try {
        list.LoadFromFile(path);
    } catch (const EInOutError& e) {
        if (missingIsEmpty && e.ErrorCode() == ENOENT) return;
        throw TCommandError{EX_NOINPUT, "q_card: 一覧を読めません: " + e.Message()};
    }
}

std::string RefusalText(const TRefusals& refused, const std::string& what, const std::string& hint)
{
    std::string out = "q_card: " + what + "\n";
    for (const TRefusedLine& line : refused.Listed)
        out += "  " + std::to_string(line.Line) + " 行目: " + line.Reason + "\n";
    const auto rest = refused.Count - static_cast<std::int64_t>(refused.Listed.size());
    if (rest > 0) out += "  ほか " + std::to_string(rest) + " 行\n";
    return out + hint;
}

[[noreturn]] void ReportRefusals(const TRefusals& refused, const std::string& what,
                                 const std::string& hint)
{
    throw TCommandError{EX_DATAERR, RefusalText(refused, what, hint)};
}

// ---- import --------------------------------------------------------------------

// Takes the folder's one-window lock for `lock`, or ends the command.
void TakeLock(const TDataFiles& data, TInstanceLock& lock)
{
    bool free = false;
    try {
        free = lock.TryAcquire(data.Lock);
    } catch (const EInOutError& e) {
        throw TCommandError{EX_CANTCREAT, "q_card: 一覧のフォルダに書き込めません: " + e.Message()};
    }
    if (!free)
        throw TCommandError{
            EX_TEMPFAIL,
            "q_card: q_card のウィンドウがこの一覧 (" + data.List +
                ") "
                "を開いています。ウィンドウを閉じてから取り込んでください。一覧は変えていません。"};
}

// What the user can do about the lines an import refused.
std::string ImportHints(const TRefusals& refused, TTextEncoding encoding, TImportRules rules)
{
    std::string out;
    if (encoding == TTextEncoding::Utf8 && refused.NotCharacters)
        out += "UTF-8 でないバイトがあります。CP932 のファイルなら --cp932 を付けてください。\n";
    if (refused.Changed)
        out +=
            "CP932 では別の文字になる行も、その文字で取り込むには --convert を付けてください。\n";
    if (!rules.SkipBad)
        out +=
            "取り込める行だけを取り込むには --skip-bad を付けてください "
            "(残りの行は別のファイルに書き出します)。\n";
    return out;
}

// The lines of the file to import, and those refused: the command ends,
// listing them, unless `rules` skip them.
TRefusals ReadLines(const std::string& file, TTextEncoding encoding, TImportRules rules,
                    TLightStrings& lines)
{
    std::string text;
    try {
        text = ReadWholeFile(file, ImportFileLimit, TFileKinds::AnyButDirectory);
    } catch (const EInOutError& e) {
        throw TCommandError{EX_NOINPUT, "q_card: 取り込むファイルを読めません: " + e.Message()};
    }
    TRefusals refused = ReadImportText(text, encoding, lines, rules);
    if (!refused.Empty() && !rules.SkipBad)
        ReportRefusals(refused,
                       "一覧に入れられない行が " + std::to_string(refused.Count) +
                           " 行あるため、何も取り込みませんでした:",
                       ImportHints(refused, encoding, rules));
    return refused;
}

// Writes the lines an import skipped, before the list changes: if they
// cannot be kept, the list stays as it was.
void WriteRejected(const TRefusals& refused, const std::string& rejects)
{
    if (refused.Empty()) return;
    try {
        WriteWholeFile(rejects, refused.Rejected);
    } catch (const EInOutError& e) {
        throw TCommandError{EX_CANTCREAT,
                            "q_card: 取り込まない行を書き出せないため、"
                            "何も取り込みませんでした: " +
                                e.Message()};
    }
}

// After an import that skipped lines: which, and where they went.
void ReportSkipped(const TRefusals& refused, TTextEncoding encoding, const std::string& rejects)
{
    if (refused.Empty()) return;
    throw TCommandError{
        EX_DATAERR,
        RefusalText(refused,
                    "一覧に入れられない " + std::to_string(refused.Count) +
                        " 行は取り込まず、入力のままの形で " + rejects + " に書きました:",
                    ImportHints(refused, encoding, {.SkipBad = true}))};
}

// Saves `list` as the data file, or ends the command.
void Save(TLightStrings& list, const TDataFiles& data)
{
    std::string side;
    try {
        side = list.SaveToFile(data.List);
    } catch (const EInOutError& e) {
        throw TCommandError{
            EX_CANTCREAT, "q_card: 一覧を書き込めません (元の一覧はそのままです): " + e.Message()};
    }
    if (!side.empty())
        throw TCommandError{
            EX_TEMPFAIL, "q_card: 取り込みの間に別のプログラムが一覧 (" + data.List +
                             ") を書き換えたため、一覧はそのままにして、取り込んだ結果を " + side +
                             " に書きました。"};
}

int RunImport(const std::string& file, TTextEncoding encoding, bool replace, TImportRules rules,
              const std::string& rejects)
{
    const TDataFiles data = DataFiles();
    TInstanceLock lock;
    TakeLock(data, lock);
    TLightStrings lines;
    const TRefusals refused = ReadLines(file, encoding, rules, lines);
    // Not one line taken (a file in another encoding, say): the list stays.
    if (replace && lines.Count() == 0 && !refused.Empty())
        ReportRefusals(refused, "取り込める行が一行もないため、一覧は置き換えませんでした:",
                       ImportHints(refused, encoding, {}));
    WriteRejected(refused, rejects);
    if (replace) {
        Save(lines, data);
        std::cout << lines.Count() << " 件の一覧で置き換えました: " << data.List << '\n';
        ReportSkipped(refused, encoding, rejects);
        return EX_OK;
    }
    TLightStrings list;
    LoadList(data.List, list, true);
    const std::int32_t added = AppendNewEntries(list, lines);
    if (added > 0) Save(list, data);  // else there is nothing to write
    std::cout << added << " 件を一覧の末尾に加えました (すでに一覧にある " << lines.Count() - added
              << " 行は除きました): " << data.List << '\n';
    ReportSkipped(refused, encoding, rejects);
    return EX_OK;
}

// ---- export --------------------------------------------------------------------

void WriteToStandardOutput(const std::string& text)
{
    try {
        WriteAll(STDOUT_FILENO, text, "標準出力");
    } catch (const EInOutError& e) {
        throw TCommandError{EX_CANTCREAT, "q_card: 書き出せません: " + e.Message()};
    }
}

// A regular file (or a new one) is replaced safely, as the data file is; a
// device or a pipe is written as it is, never renamed over.
void WriteToFile(const std::string& file, const std::string& dataFile, const std::string& text)
{
    struct stat target {
    }, data{};
    const bool exists = ::stat(file.c_str(), &target) == 0;
    if (exists && ::stat(dataFile.c_str(), &data) == 0 && target.st_dev == data.st_dev &&
        target.st_ino == data.st_ino)
        throw TCommandError{EX_CANTCREAT,
                            "q_card: 書き出し先が一覧のファイルそのものです: " + file};
    try {
        if (!exists || S_ISREG(target.st_mode)) {
            WriteWholeFile(file, text);
            return;
        }
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) throw EInOutError(file, errno);
        try {
            WriteAll(fd, text, file);
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (::close(fd) != 0) throw EInOutError(file, errno);
    } catch (const EInOutError& e) {
        throw TCommandError{EX_CANTCREAT, "q_card: 書き出せません: " + e.Message()};
    }
}

int RunExport(const QStringList& targets, TTextEncoding encoding, TLineEnd lineEnd)
{
    const TDataFiles data = DataFiles();
    const bool windowOpen = TInstanceLock::HeldByAnother(data.Lock);
    TLightStrings list;
    LoadList(data.List, list, false);
    std::string text;
    const TRefusals refused = WriteExportText(list, encoding, lineEnd, text);
    if (!refused.Empty())
        ReportRefusals(refused,
                       "書き出せない項目が " + std::to_string(refused.Count) +
                           " 件あるため、何も書き出しませんでした:",
                       encoding == TTextEncoding::Utf8
                           ? "CP932 の文字でないバイトは、--cp932 を付けるとそのまま書き出せます。"
                           : "");
    const QString target = targets.isEmpty() ? QStringLiteral("-") : targets.first();
    if (target == QLatin1String("-")) {
        WriteToStandardOutput(text);
    } else {
        const std::string file = QFile::encodeName(target).toStdString();
        WriteToFile(file, data.List, text);
        std::cout << std::to_string(list.Count()) + " 件を書き出しました: " + file << '\n';
    }
    if (windowOpen)
        std::cerr << "q_card: q_card "
                     "のウィンドウが開いています。ウィンドウでのまだ保存されていない変更は、"
                     "書き出した一覧に入っていません。\n";
    return EX_OK;
}

int TListCommandLine::Run() const
{
    if (Parsed && Parser.isSet(Help)) {
        std::cout << Utf8(Parser.helpText());
        return EX_OK;
    }
    if (Parsed && Parser.isSet(Version)) {
        std::cout << "q_card " << QCARD_VERSION << '\n';
        return EX_OK;
    }
    CheckUsage();
    if (Parser.isSet(Import)) {
        const std::string file = QFile::encodeName(Parser.value(Import)).toStdString();
        return RunImport(file, Encoding(), Parser.isSet(Replace),
                         {.Convert = Parser.isSet(Convert), .SkipBad = Parser.isSet(SkipBad)},
                         RejectsFile(file));
    }
    return RunExport(Parser.positionalArguments(), Encoding(),
                     Parser.isSet(Crlf) ? TLineEnd::CRLF : TLineEnd::LF);
}

}  // namespace

std::optional<int> RunListCommand(int& argc, char** argv)
{
    TListCommandLine commandLine;
    if (!commandLine.Parse(argc, argv)) return std::nullopt;
    QCoreApplication application(argc, argv);
    InstallToolkitTranslation(application);  // the headings of --help
    QCoreApplication::setApplicationName(QStringLiteral("q_card"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QCARD_VERSION));
    try {
        return commandLine.Run();
    } catch (const TCommandError& e) {
        std::cout.flush();
        std::cerr << e.Message << (e.Message.empty() || e.Message.back() == '\n' ? "" : "\n");
        return e.Status;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "q_card: " << e.what() << '\n';
        return EX_SOFTWARE;
    }
}
