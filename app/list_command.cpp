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
            "  q_card --import FILE [--cp932] [--replace]\n"
            "  q_card --export [--cp932] [--crlf] [FILE | -]\n\n"
            "オプションを付けずに起動するとウィンドウを開きます。"));
        // A word with one dash is one option ("-v", "-h"), never letters
        // run together: so the toolkit's own options ("-reverse",
        // "-platformtheme", which hold a "v" or an "h") still open the window.
        Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        Parser.addOptions({Import, Export, Replace, Cp932, Crlf, Help, Version});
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
         {&Import, &Export, &Replace, &Cp932, &Crlf, &Help, &Version})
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
    const qsizetype files = Parser.positionalArguments().size();
    if (import && files > 0)
        UsageError(Text("--import のファイルは --import FILE の形で一つだけ指定します。"));
    if (exp && files > 1) UsageError(Text("--export の書き出し先は一つだけです。"));
}

// ---- the data file -------------------------------------------------------------

struct TDataFiles {
    std::string List, Lock, Settings;
};

TDataFiles DataFiles()
{
    const QString folder = DataFolder();
    return {NativeFilePath(folder, DataFileName),
            QFile::encodeName(TSingleInstance::LockFilePath(folder)).toStdString(),
            NativeFilePath(folder, SettingsFileName)};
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

void ReportRefusals(const TRefusals& refused, const std::string& what, const std::string& hint)
{
    std::string out = "q_card: " + what + "\n";
    for (const TRefusedLine& line : refused.Listed)
        out += "  " + std::to_string(line.Line) + " 行目: " + line.Reason + "\n";
    const auto rest = refused.Count - static_cast<std::int64_t>(refused.Listed.size());
    if (rest > 0) out += "  ほか " + std::to_string(rest) + " 行\n";
    throw TCommandError{EX_DATAERR, out + hint};
}

// ---- import --------------------------------------------------------------------

// Why an import cannot take the list now, by what holds its lock.
std::string HeldMessage(const TDataFiles& data)
{
    switch (TInstanceLock::HolderOf(data.Lock)) {
        case TLockHolder::Window:
            return "q_card: q_card のウィンドウがこの一覧 (" + data.List +
                   ") を開いています。ウィンドウを閉じてから取り込んでください。"
                   "一覧は変えていません。";
        case TLockHolder::Import:
            return "q_card: 別の q_card --import がこの一覧 (" + data.List +
                   ") に取り込んでいるところです。終わってから取り込んでください。"
                   "一覧は変えていません。";
        default:
            return "q_card: 別のプログラムがこの一覧のロックファイル (" + data.Lock +
                   ") をロックしています。ロックが外れてから取り込んでください。"
                   "一覧は変えていません。";
    }
}

// Takes the folder's one-window lock for `lock`, or ends the command.
void TakeLock(const TDataFiles& data, TInstanceLock& lock)
{
    bool free = false;
    try {
        free = lock.TryAcquire(data.Lock, TLockHolder::Import);
    } catch (const EInOutError& e) {
        throw TCommandError{EX_CANTCREAT, "q_card: 一覧のフォルダに書き込めません: " + e.Message()};
    }
    if (!free) throw TCommandError{EX_TEMPFAIL, HeldMessage(data)};
}

// The lines of the file to import, or ends the command, listing the lines
// that cannot become entries.
void ReadLines(const std::string& file, TTextEncoding encoding, TLightStrings& lines)
{
    std::string text;
    try {
        text = ReadWholeFile(file, ImportFileLimit, TFileKinds::AnyButDirectory);
    } catch (const EInOutError& e) {
        throw TCommandError{EX_NOINPUT, "q_card: 取り込むファイルを読めません: " + e.Message()};
    }
    const TRefusals refused = ReadImportText(text, encoding, lines);
    if (!refused.Empty())
        ReportRefusals(refused,
                       "一覧に入れられない行が " + std::to_string(refused.Count) +
                           " 行あるため、何も取り込みませんでした:",
                       encoding == TTextEncoding::Utf8
                           ? "CP932 のファイルなら --cp932 を付けてください。"
                           : "");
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

int RunImport(const std::string& file, TTextEncoding encoding, bool replace)
{
    const TDataFiles data = DataFiles();
    // The input first, whole: a slow or stalled one (a pipe that waits)
    // must not hold the list's lock meanwhile.
    TLightStrings lines;
    ReadLines(file, encoding, lines);
    TInstanceLock lock;
    TakeLock(data, lock);
    if (replace) {
        Save(lines, data);
        std::cout << lines.Count() << " 件の一覧で置き換えました: " << data.List << '\n';
        return EX_OK;
    }
    TLightStrings list;
    LoadList(data.List, list, true);
    const std::int32_t added = AppendNewEntries(list, lines);
    if (added > 0) Save(list, data);  // else there is nothing to write
    std::cout << added << " 件を一覧の末尾に加えました (すでに一覧にある " << lines.Count() - added
              << " 行は除きました): " << data.List << '\n';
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

[[noreturn]] void RefuseTarget(const std::string& file, const char* what)
{
    throw TCommandError{EX_CANTCREAT, "q_card: 書き出し先 " + file + " は、" + std::string(what) +
                                          "のため、書き出しません。"};
}

// Refuses a target that is one of the files q_card keeps beside the list:
// writing over it would lose the list, a save, or the one-window lock.
void RefuseOwnFiles(const std::string& file, const TDataFiles& data)
{
    struct stat target {
    }, list{};
    if (::stat(file.c_str(), &target) == 0 && ::stat(data.List.c_str(), &list) == 0 &&
        target.st_dev == list.st_dev && target.st_ino == list.st_ino)
        RefuseTarget(file, "一覧のファイルそのもの");
    const struct {
        const std::string& Own;
        const char* What;
    } own[] = {{data.Lock, "q_card のロックファイル"}, {data.Settings, "q_card の設定ファイル"}};
    for (const auto& o : own)
        if (NamesSameEntry(file, o.Own)) RefuseTarget(file, o.What);
    if (IsMadeBesideBy(file, data.List) || IsMadeBesideBy(file, data.Settings))
        RefuseTarget(file, "q_card が一覧や設定の保存に使うファイル");
}

// A regular file (or a new one) is replaced safely, as the data file is; a
// device or a pipe is written as it is, never renamed over. A symlink is
// followed only where it cannot have been planted by another user.
void WriteToFile(const std::string& file, const TDataFiles& data, const std::string& text)
{
    try {
        CheckLinksMayBeFollowed(file);
    } catch (const EInOutError& e) {
        throw TCommandError{EX_CANTCREAT, "q_card: 書き出せません: " + e.Message()};
    }
    RefuseOwnFiles(file, data);
    struct stat target {};
    const bool exists = ::stat(file.c_str(), &target) == 0;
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
    const TLockHolder holder = TInstanceLock::HolderOf(data.Lock);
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
        WriteToFile(file, data, text);
        std::cout << std::to_string(list.Count()) + " 件を書き出しました: " + file << '\n';
    }
    if (holder == TLockHolder::Import)
        std::cerr << "q_card: q_card --import "
                     "がこの一覧に取り込んでいるところです。書き出した一覧は取り込みの前のもので"
                     "す。\n";
    else if (holder != TLockHolder::None)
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
    if (Parser.isSet(Import))
        return RunImport(QFile::encodeName(Parser.value(Import)).toStdString(), Encoding(),
                         Parser.isSet(Replace));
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
