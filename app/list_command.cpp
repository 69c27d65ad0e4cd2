#include "app/list_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sysexits.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <iostream>
#include <string>

#include "app/command_line.h"
#include "app/data_files.h"
#include "app/messages.h"
#include "app/single_instance.h"
#include "entries/light_strings.h"
#include "entries/list_transfer.h"
#include "platform/exception.h"
#include "platform/instance_lock.h"
#include "platform/message_language.h"
#include "platform/standard_streams.h"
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
    // One of the sysexits values, returned unchanged by RunListCommand.
    int Status;
    // May end with or without a line feed; RunListCommand adds one where it is missing.
    std::string Message;
};

// ---- the data file -------------------------------------------------------------

struct TDataFiles {
    std::string List, Lock, Settings;
};

TDataFiles DataFiles()
{
    const TDataPlace place = OpenDataPlace();
    for (const QString& note : place.Notes) std::cerr << "q_card: " << note.toStdString() << "\n";
    if (!place.Refusal.isEmpty())
        throw TCommandError{EX_CANTCREAT, "q_card: " + place.Refusal.toStdString()};
    const QString& folder = place.Folder;
    return {NativeFilePath(folder, DataFileName),
            QFile::encodeName(TSingleInstance::LockFilePath(folder)).toStdString(),
            NativeFilePath(folder, SettingsFileName)};
}

// NAME.rejected.txt beside `input`: "list.txt" gives "list.rejected.txt".
[[noreturn]] void UsageFault(const std::string& what)
{
    throw TCommandError{EX_USAGE, "q_card: " + what + QC_MsgSeeHelp};
}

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
std::string RejectsFile(const TCommandLine& c, const TDataFiles& data)
{
    if (!c.SkipBad) return {};
    const std::string& input = c.File;
    std::string rejects = c.Rejects;
    if (rejects.empty()) {
        struct stat st {};
        if (input == "-" || (::stat(input.c_str(), &st) == 0 && !S_ISREG(st.st_mode)))
            UsageFault(QC_MsgRejectsNeeded);
        rejects = DefaultRejectsFile(input);
    }
    if (rejects == input || SameFile(rejects, input)) UsageFault(QC_MsgRejectsIsInput);
    if (SameFile(rejects, data.List)) UsageFault(QC_MsgRejectsIsList);
    return rejects;
}

// Loads the data file; a missing one is an empty list when `missingIsEmpty`.
void LoadList(const std::string& path, TLightStrings& list, bool missingIsEmpty)
{
    try {
        list.LoadFromFile(path);
    } catch (const EInOutError& e) {
        if (missingIsEmpty && e.ErrorCode() == ENOENT) return;
        throw TCommandError{EX_NOINPUT, "q_card: " + (QC_MsgListUnreadable + e.Message())};
    }
}

std::string RefusalText(const TRefusals& refused, const std::string& what, const std::string& hint)
{
    std::string out = "q_card: " + what + "\n";
    for (const TRefusedLine& line : refused.Listed)
        out += "  " + std::to_string(line.Line) + QC_MsgAtLine + line.Reason + "\n";
    const auto rest = refused.Count - static_cast<std::int64_t>(refused.Listed.size());
    if (rest > 0) out += QC_MsgMoreLinesHead + std::to_string(rest) + QC_MsgMoreLines;
    return out + hint;
}

[[noreturn]] void ReportRefusals(const TRefusals& refused, const std::string& what,
                                 const std::string& hint)
{
    throw TCommandError{EX_DATAERR, RefusalText(refused, what, hint)};
}

// ---- import --------------------------------------------------------------------

// Why an import cannot take the list now, by what holds its lock.
std::string HeldMessage(const TDataFiles& data)
{
    switch (TInstanceLock::HolderOf(data.Lock)) {
        case TLockHolder::Window:
            return "q_card: " + (QC_MsgHeldByWindowHead + data.List) + QC_MsgHeldByWindow +
                   QC_MsgListUnchanged;
        case TLockHolder::Import:
            return "q_card: " + (QC_MsgHeldByImportHead + data.List) + QC_MsgHeldByImport +
                   QC_MsgListUnchanged;
        default:
            return "q_card: " + (QC_MsgHeldByOtherHead + data.Lock) + QC_MsgHeldByOther +
                   QC_MsgListUnchanged;
    }
}

// Takes the folder's one-window lock for `lock`, or ends the command.
void TakeLock(const TDataFiles& data, TInstanceLock& lock)
{
    bool free = false;
    try {
        free = lock.TryAcquire(data.Lock, TLockHolder::Import);
    } catch (const EInOutError& e) {
        throw TCommandError{EX_CANTCREAT, "q_card: " + (QC_MsgListFolderUnwritable + e.Message())};
    }
    if (!free) throw TCommandError{EX_TEMPFAIL, HeldMessage(data)};
}

// What the user can do about the lines an import refused.
std::string ImportHints(const TRefusals& refused, TTextEncoding encoding, TImportRules rules)
{
    std::string out;
    if (encoding == TTextEncoding::Utf8 && refused.NotCharacters) out += QC_MsgHintCp932;
    if (refused.Changed) out += QC_MsgHintConvert;
    if (!rules.SkipBad) out += QC_MsgHintSkipBad;
    return out;
}

// The lines of the file to import, and those refused: the command ends,
// listing them, unless `rules` skip them.
TRefusals ReadLines(const std::string& file, TTextEncoding encoding, TImportRules rules,
                    TLightStrings& lines)
{
    std::string text;
    try {
        text = file == "-" ? ReadStandardInput(ImportFileLimit)
                           : ReadWholeFile(file, ImportFileLimit, TFileKinds::AnyButDirectory);
    } catch (const EInOutError& e) {
        throw TCommandError{EX_NOINPUT, "q_card: " + (QC_MsgInputUnreadable + e.Message())};
    }
    TRefusals refused = ReadImportText(text, encoding, lines, rules);
    if (!refused.Empty() && !rules.SkipBad)
        ReportRefusals(refused, QC_MsgRefusedHead + std::to_string(refused.Count) + QC_MsgRefused,
                       ImportHints(refused, encoding, rules));
    return refused;
}

// Writes the lines an import skipped, before the list changes: if they
// cannot be kept, the list stays as it was.
// After an import that skipped lines: which, and where they went.
void ReportSkipped(const TRefusals& refused, TTextEncoding encoding, const std::string& rejects)
{
    if (refused.Empty()) return;
    throw TCommandError{EX_DATAERR, RefusalText(refused,
                                                QC_MsgSkippedHead + std::to_string(refused.Count) +
                                                    QC_MsgSkippedTo + rejects + QC_MsgSkipped,
                                                ImportHints(refused, encoding, {.SkipBad = true}))};
}

// Saves `list` as the data file, or ends the command.
void Save(TLightStrings& list, const TDataFiles& data)
{
    std::string side;
    try {
        side = list.SaveToFile(data.List);
    } catch (const EInOutError& e) {
        throw TCommandError{EX_CANTCREAT, "q_card: " + (QC_MsgListUnwritable + e.Message())};
    }
    if (!side.empty())
        throw TCommandError{EX_TEMPFAIL, "q_card: " + (QC_MsgChangedMeanwhileHead + data.List) +
                                             QC_MsgChangedMeanwhileTo + side +
                                             QC_MsgChangedMeanwhile};
}

void WriteToFile(const std::string& file, const TDataFiles& data, const std::string& text);

// The lines --skip-bad does not take, written before the list changes, to
// a file that may be written as an export's target may.
void WriteRejected(const TRefusals& refused, const std::string& rejects, const TDataFiles& data)
{
    if (refused.Empty()) return;
    try {
        WriteToFile(rejects, data, refused.Rejected);
    } catch (const TCommandError& e) {
        throw TCommandError{e.Status, "q_card: " + (QC_MsgRejectsUnwritable + e.Message)};
    }
}

int RunImport(const TDataFiles& data, const std::string& file, TTextEncoding encoding, bool replace,
              TImportRules rules, const std::string& rejects)
{
    // The input first, whole: a slow or stalled one (a pipe that waits)
    // must not hold the list's lock meanwhile.
    TLightStrings lines;
    const TRefusals refused = ReadLines(file, encoding, rules, lines);
    // Not one line taken (a file in another encoding, say): the list stays.
    if (replace && lines.Count() == 0 && !refused.Empty())
        ReportRefusals(refused, QC_MsgNothingToReplace, ImportHints(refused, encoding, {}));
    TInstanceLock lock;
    TakeLock(data, lock);
    // Under the lock, so that an import that is refused it changes nothing,
    // not even the rejected lines' file.
    WriteRejected(refused, rejects, data);
    if (replace) {
        Save(lines, data);
        std::cout << lines.Count() << QC_MsgReplacedList << data.List << '\n';
        ReportSkipped(refused, encoding, rejects);
        return EX_OK;
    }
    TLightStrings list;
    LoadList(data.List, list, true);
    const std::int32_t added = AppendNewEntries(list, lines);
    if (added > 0) Save(list, data);  // else there is nothing to write
    std::cout << added << QC_MsgAppended << lines.Count() - added << QC_MsgAppendedTail << data.List
              << '\n';
    ReportSkipped(refused, encoding, rejects);
    return EX_OK;
}

// ---- export --------------------------------------------------------------------

void WriteToStandardOutput(const std::string& text)
{
    try {
        WriteAll(STDOUT_FILENO, text, QC_MsgStandardOutput);
    } catch (const EInOutError& e) {
        throw TCommandError{EX_CANTCREAT, "q_card: " + (QC_MsgNotWritten + e.Message())};
    }
}

[[noreturn]] void RefuseTarget(const std::string& file, const char* what)
{
    throw TCommandError{EX_CANTCREAT, "q_card: " + (QC_MsgTargetHead + file) + QC_MsgTargetIs +
                                          what + QC_MsgTargetRefused};
}

// Refuses a target that is one of the files q_card keeps beside the list:
// writing over it would lose the list, a save, or the one-window lock.
void RefuseOwnFiles(const std::string& file, const TDataFiles& data)
{
    struct stat target {
    }, list{};
    if (::stat(file.c_str(), &target) == 0 && ::stat(data.List.c_str(), &list) == 0 &&
        target.st_dev == list.st_dev && target.st_ino == list.st_ino)
        RefuseTarget(file, QC_MsgTargetIsList);
    const struct {
        const std::string& Own;
        const char* What;
    } own[] = {{data.Lock, QC_MsgTargetIsLock}, {data.Settings, QC_MsgTargetIsSettings}};
    for (const auto& o : own)
        if (NamesSameEntry(file, o.Own)) RefuseTarget(file, o.What);
    if (IsMadeBesideBy(file, data.List) || IsMadeBesideBy(file, data.Settings))
        RefuseTarget(file, QC_MsgTargetIsOwn);
}

// A regular file (or a new one) is replaced safely, as the data file is; a
// device or a pipe is written as it is, never renamed over. A symlink is
// followed only where it cannot have been planted by another user.
void WriteToFile(const std::string& file, const TDataFiles& data, const std::string& text)
{
    try {
        CheckLinksMayBeFollowed(file);
    } catch (const EInOutError& e) {
        throw TCommandError{EX_CANTCREAT, "q_card: " + (QC_MsgNotWritten + e.Message())};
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
        throw TCommandError{EX_CANTCREAT, "q_card: " + (QC_MsgNotWritten + e.Message())};
    }
}

int RunExport(const std::string& target, TTextEncoding encoding, TLineEnd lineEnd)
{
    const TDataFiles data = DataFiles();
    const TLockHolder holder = TInstanceLock::HolderOf(data.Lock);
    TLightStrings list;
    LoadList(data.List, list, false);
    std::string text;
    const TRefusals refused = WriteExportText(list, encoding, lineEnd, text);
    if (!refused.Empty())
        ReportRefusals(
            refused, QC_MsgExportRefusedHead + std::to_string(refused.Count) + QC_MsgExportRefused,
            encoding == TTextEncoding::Utf8 ? QC_MsgExportHintCp932 : "");
    if (target.empty() || target == "-") {
        WriteToStandardOutput(text);
    } else {
        WriteToFile(target, data, text);
        std::cout << std::to_string(list.Count()) + QC_MsgExported + target << '\n';
    }
    if (holder == TLockHolder::Import)
        std::cerr << "q_card: " << QC_MsgExportDuringImport;
    else if (holder != TLockHolder::None)
        std::cerr << "q_card: " << QC_MsgExportDuringWindow;
    return EX_OK;
}

int Run(const TCommandLine& c)
{
    const TTextEncoding encoding = c.Cp932 ? TTextEncoding::Cp932 : TTextEncoding::Utf8;
    switch (c.Command) {
        case TCommand::Help:
            std::cout << HelpText(JapaneseLocale());
            return EX_OK;
        case TCommand::Version:
            std::cout << "q_card " << QCARD_VERSION << '\n';
            return EX_OK;
        case TCommand::Import: {
            const TDataFiles data = DataFiles();
            return RunImport(data, c.File, encoding, c.Replace,
                             {.Convert = c.Convert, .SkipBad = c.SkipBad}, RejectsFile(c, data));
        }
        case TCommand::Export:
            return RunExport(c.File, encoding, c.Crlf ? TLineEnd::CRLF : TLineEnd::LF);
        case TCommand::Window:
            break;
    }
    return EX_SOFTWARE;
}

}  // namespace

std::optional<int> RunListCommand(int& argc, char** argv)
{
    TCommandLine commandLine;
    try {
        commandLine = ParseCommandLine(argc, argv);
    } catch (const TUsageError& e) {
        std::cerr << e.Message;
        return EX_USAGE;
    }
    if (commandLine.Command == TCommand::Window) return std::nullopt;
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("q_card"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QCARD_VERSION));
    try {
        return Run(commandLine);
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
