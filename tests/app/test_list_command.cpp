// q_card --import and --export as processes: the program is copied into a
// temporary folder, so its data file lies beside it there, and each case
// runs it with exactly its arguments and checks the status, the messages
// and the files it leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/list_command.h"
#include "app/single_instance.h"
#include "platform/encoding.h"
#include "platform/instance_lock.h"
#include "run_process.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string J(const char* utf8)
{
    return Utf8ToCp932(utf8);
}

// No display at all, so that a start that wrongly opens the window ends at
// once (69) instead of waiting for a key.
TScopedEnv::TValues NoDisplay()
{
    return {{"DISPLAY", nullptr},
            {"WAYLAND_DISPLAY", nullptr},
            {"WAYLAND_SOCKET", nullptr},
            {"QT_QPA_PLATFORM", nullptr}};
}

class ListCommand : public ::testing::Test {
protected:
    void SetUp() override { fs::copy_file(Q_CARD_PATH, program); }

    TProcessResult Run(const std::vector<std::string>& args, const std::string& stdinText = {})
    {
        return RunProcess(program, args, stdinText, dir);
    }
    // `script` run by sh in the folder, with $0 the program and $1 re_match.
    TProcessResult Shell(const std::string& script)
    {
        return RunProcess(
            "/bin/sh",
            {"-c", "cd \"$2\" || exit 99\n" + script, program, RE_MATCH_PATH, dir.string()}, "",
            dir);
    }
    // The data file's bytes, or nothing when there is none.
    std::optional<std::string> Data() const
    {
        if (!fs::exists(dataFile)) return std::nullopt;
        return ReadFileBytes(dataFile);
    }
    void SetData(const std::optional<std::string>& bytes)
    {
        fs::remove_all(dataFile);
        if (bytes) WriteFileBytes(dataFile, *bytes);
    }
    // The folder's files other than the program's and the data file.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name != "q_card" && name != "q_data.txt" && name != ".q_card.lock" &&
                name != "in.txt")
                names.push_back(name);
        }
        return names;
    }

    // temp must stay the first member: dir is a reference into it and the paths below are built
    // from it, and members are initialised in the order of declaration.
    TempDir temp;
    const fs::path& dir = temp.Path();
    const std::string program = temp.File("q_card");
    const std::string dataFile = temp.File("q_data.txt");
    const std::string input = temp.File("in.txt");
};

struct ImportRow {
    const char* Name;
    std::optional<std::string> Before;  // the data file (none: no file yet)
    std::string File;                   // the file to import
    std::vector<std::string> Options;
    int Status;
    std::optional<std::string> After;
    std::vector<std::string> Says;        // texts that the messages hold
    std::vector<std::string> Never = {};  // and texts they do not
};

TEST_F(ListCommand, Import)
{
    const std::string list = J("りんご\r\nみかん\r\nりんご\r\n");  // a duplicate of its own
    const ImportRow rows[] = {
        {"UTF-8, LF, no data file yet",
         std::nullopt,
         "りんご\nみかん\n",
         {},
         0,
         J("りんご\r\nみかん\r\n"),
         {"2 件"}},
        {"BOM and CR LF",
         "",
         "\xEF\xBB\xBFりんご\r\nみかん\r\n",
         {},
         0,
         J("りんご\r\nみかん\r\n"),
         {}},
        {"CR, no last break", "", "りんご\rみかん", {}, 0, J("りんご\r\nみかん\r\n"), {}},
        {"an empty line is an empty entry", "", "a\n\nb\n", {}, 0, "a\r\n\r\nb\r\n", {}},
        {"only new lines, at the end, in file order; the list's duplicates stay",
         list,
         "ぶどう\nりんご\nかき\nぶどう\n",
         {},
         0,
         list + J("ぶどう\r\nかき\r\n"),
         {"2 件", "2 行"}},
        {"nothing new: the file is not written", list, "みかん\n", {}, 0, list, {"0 件"}},
        {"--replace", list, "かき\nかき\n", {"--replace"}, 0, J("かき\r\nかき\r\n"), {"2 件"}},
        {"--cp932", "", J("りんご\r\nｶﾞｲﾄﾞ\r\n"), {"--cp932"}, 0, J("りんご\r\nｶﾞｲﾄﾞ\r\n"), {}},
        // a refused import writes nothing and lists the lines
        {"an emoji on line 3",
         list,
         "a\nb\nx😀y\nc\n",
         {},
         65,
         list,
         {"3 行目", "「😀」", "U+1F600", "--skip-bad"},
         {"--cp932", "--convert"}},  // the file is UTF-8
        {"a character shown only by its code",
         list,
         "a\n\u202Eb\n",
         {},
         65,
         list,
         {"2 行目", "(U+202E)"}},
        {"bytes that are not UTF-8",
         list,
         "a\nb\xFF\n",
         {},
         65,
         list,
         {"2 行目", "0xFF", "コードページ932のファイルなら --cp932"}},
        {"CP932 bytes read as UTF-8", list, J("りんご\n"), {}, 65, list, {"1 行目", "UTF-8"}},
        {"undefined CP932 bytes",
         list,
         "a\r\nb\x85\x40\r\n\xFF\r\n",
         {"--cp932"},
         65,
         list,
         {"2 行目: コードページ932の文字ではないバイト 0x85 0x40", "3 行目"}},
        // characters that CP932 stores as others: refused, each change named
        {"a wave dash and a yen sign",
         list,
         "10時〜12時\n¥500 ‾¥\nok\n",
         {},
         65,
         list,
         {"1 行目: 「〜」→「～」", "2 行目: 「¥」→「￥」、「‾」→「￣」 (コードページ932では",
          "コードページ932では別の文字になる行も、その文字で取り込むには --convert"},
         {"3 行目", "--cp932"}},
        {"--convert takes them as stored",
         list,
         "10時〜12時\n¢£¥¬—‖‾−〜\n",
         {"--convert"},
         0,
         list + J("10時～12時\r\n￠￡￥￢―∥￣－～\r\n"),
         {"2 件"}},
        {"--convert takes no character CP932 lacks",
         list,
         "〜\n😀\n",
         {"--convert"},
         65,
         list,
         {"2 行目", "U+1F600"},
         {"1 行目", "--convert"}},
        {"a NUL (UTF-16)", list, std::string("a\0b\0\n", 5), {}, 65, list, {"1 行目", "NUL"}},
        {"a Ctrl+Z", list, "a\n\x1A\n", {}, 65, list, {"2 行目", "Ctrl+Z"}},
        {"--replace refused too", list, "a\n😀\n", {"--replace"}, 65, list, {"2 行目"}},
        {"the first ten lines listed, the rest counted",
         list,
         std::string(12, 'x') + "\n" +
             [] {
                 std::string s;
                 for (int i = 0; i < 12; ++i) s += "😀\n";
                 return s;
             }(),
         {},
         65,
         list,
         {"2 行目", "11 行目", "ほか 2 行"}},
    };
    for (const ImportRow& row : rows) {
        SCOPED_TRACE(row.Name);
        SetData(row.Before);
        WriteFileBytes(input, row.File);
        std::vector<std::string> args{"--import", input};
        args.insert(args.end(), row.Options.begin(), row.Options.end());
        const TProcessResult r = Run(args);
        EXPECT_EQ(r.Status, row.Status) << r.Err;
        EXPECT_EQ(Data(), row.After);
        for (const std::string& text : row.Says)
            EXPECT_NE((r.Out + r.Err).find(text), std::string::npos) << text << " in:\n"
                                                                     << r.Out << r.Err;
        for (const std::string& text : row.Never)
            EXPECT_EQ((r.Out + r.Err).find(text), std::string::npos) << text << " in:\n"
                                                                     << r.Out << r.Err;
        EXPECT_EQ(r.Status == 0, r.Err.empty()) << r.Err;
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
}

// --skip-bad takes every line it can, lists the others by number and
// writes them, exactly as they were, to NAME.rejected.txt beside the input
// or to the --rejects file, before the list changes.
TEST_F(ListCommand, ImportSkipsBadLines)
{
    const std::string list = J("りんご\r\n");
    const std::string file = "a\r\nx😀y\r\n10時〜12時\nb\xFF\rc\n";
    const std::string rejects = temp.File("in.rejected.txt");
    struct Row {
        const char* Name;
        std::vector<std::string> Options;
        std::string Rejects;  // where they go
        std::string After, Rejected;
        std::vector<std::string> Says;
    } rows[] = {
        {"beside the input",
         {"--skip-bad"},
         rejects,
         list + "a\r\nc\r\n",
         "x😀y\n10時〜12時\nb\xFF\n",
         {"2 行目", "3 行目: 「〜」→「～」", "4 行目", "3 行", "in.rejected.txt", "--cp932",
          "--convert"}},
        {"--convert takes the changed line",
         {"--skip-bad", "--convert"},
         rejects,
         list + J("a\r\n10時～12時\r\nc\r\n"),
         "x😀y\nb\xFF\n",
         {"2 行目", "4 行目"}},
        {"--rejects names the file",
         {"--skip-bad", "--rejects", temp.File("bad lines")},
         temp.File("bad lines"),
         list + "a\r\nc\r\n",
         "x😀y\n10時〜12時\nb\xFF\n",
         {"bad lines"}},
        {"--replace",
         {"--skip-bad", "--replace"},
         rejects,
         "a\r\nc\r\n",
         "x😀y\n10時〜12時\nb\xFF\n",
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        SetData(list);
        WriteFileBytes(input, file);
        std::vector<std::string> args{"--import", input};
        args.insert(args.end(), row.Options.begin(), row.Options.end());
        const TProcessResult r = Run(args);
        EXPECT_EQ(r.Status, 65) << r.Err;
        EXPECT_EQ(Data(), row.After);
        EXPECT_EQ(ReadFileBytes(row.Rejects), row.Rejected);
        for (const std::string& text : row.Says)
            EXPECT_NE(r.Err.find(text), std::string::npos) << text << " in:\n" << r.Err;
        EXPECT_EQ(ReadFileBytes(input), file);
        fs::remove(row.Rejects);
    }
    // --replace with not one line to take keeps the list.
    SetData(list);
    WriteFileBytes(input, "x😀y\n");
    const TProcessResult none = Run({"--import", input, "--skip-bad", "--replace"});
    EXPECT_EQ(none.Status, 65) << none.Err;
    EXPECT_EQ(Data(), list);
    EXPECT_FALSE(fs::exists(rejects));
    // Nothing to skip: no file beside the input.
    WriteFileBytes(input, "d\n");
    EXPECT_EQ(Run({"--import", input, "--skip-bad"}).Status, 0);
    EXPECT_FALSE(fs::exists(rejects));
    EXPECT_EQ(Data(), list + "d\r\n");
    // Rejected lines that cannot be written: the list stays as it was.
    WriteFileBytes(input, file);
    const TProcessResult unwritable =
        Run({"--import", input, "--skip-bad", "--rejects", temp.File("no/such/folder")});
    EXPECT_EQ(unwritable.Status, 73) << unwritable.Err;
    EXPECT_EQ(Data(), list + "d\r\n");
    // A pipe has no folder beside it: the user names one.
    const std::string fifo = temp.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const TProcessResult pipe = Run({"--import", fifo, "--skip-bad"});
    EXPECT_EQ(pipe.Status, 64);
    EXPECT_NE(pipe.Err.find("--rejects FILE"), std::string::npos) << pipe.Err;
    for (const std::string& same : {input, dataFile}) {
        const TProcessResult r = Run({"--import", input, "--skip-bad", "--rejects", same});
        EXPECT_EQ(r.Status, 64) << same;
    }
    EXPECT_EQ(ReadFileBytes(input), file);
    EXPECT_EQ(Data(), list + "d\r\n");
    fs::remove(fifo);
}

TEST_F(ListCommand, ImportStopsWhileAWindowHoldsTheList)
{
    const std::string list = J("りんご\r\n");
    SetData(list);
    WriteFileBytes(input, "みかん\n");
    TInstanceLock window;  // what a running window holds
    ASSERT_TRUE(window.TryAcquire(temp.File(".q_card.lock")));
    const TProcessResult held = Run({"--import", input});
    EXPECT_EQ(held.Status, 75);
    EXPECT_NE(held.Err.find("ウィンドウ"), std::string::npos) << held.Err;
    EXPECT_EQ(Data(), list);
    // Refused, an import with lines to skip leaves their file alone too.
    const std::string rejects = temp.File("rejects.txt");
    WriteFileBytes(rejects, "being fixed\n");
    WriteFileBytes(temp.File("bad.txt"), "ok\n\xF0\x9F\x98\x80\n");
    EXPECT_EQ(Run({"--import", temp.File("bad.txt"), "--skip-bad", "--rejects", rejects}).Status,
              75);
    EXPECT_EQ(ReadFileBytes(rejects), "being fixed\n");
    window.Release();
    EXPECT_EQ(Run({"--import", input}).Status, 0);
    EXPECT_EQ(Data(), list + J("みかん\r\n"));
}

// What holds the list's lock is named: a window, an import, or another
// program; an export beside an import says that one is running.
TEST_F(ListCommand, TheLockedMessagesNameTheHolder)
{
    const std::string list = J("りんご\r\n");
    const std::string lockFile = temp.File(".q_card.lock");
    const struct {
        const char* Holder;
        TLockHolder Kind;
        const char* ImportSays;
        const char* ExportSays;  // "" : no warning
    } rows[] = {
        {"a window", TLockHolder::Window, "ウィンドウを閉じてから", "保存されていない変更"},
        {"an import", TLockHolder::Import, "別の q_card --import", "取り込んでいるところ"},
        {"another program", TLockHolder::Other, "別のプログラム", "保存されていない変更"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Holder);
        SetData(list);
        WriteFileBytes(input, "みかん\n");
        TInstanceLock held;
        int bare = -1;
        if (row.Kind == TLockHolder::Other) {
            bare = open(lockFile.c_str(), O_RDONLY | O_CREAT, 0600);
            ASSERT_EQ(flock(bare, LOCK_EX | LOCK_NB), 0);
        } else {
            ASSERT_TRUE(held.TryAcquire(lockFile, row.Kind));
        }
        const TProcessResult import = Run({"--import", input});
        EXPECT_EQ(import.Status, 75);
        EXPECT_NE(import.Err.find(row.ImportSays), std::string::npos) << import.Err;
        EXPECT_NE(import.Err.find("一覧は変えていません"), std::string::npos) << import.Err;
        EXPECT_EQ(Data(), list);
        const TProcessResult exported = Run({"--export"});
        EXPECT_EQ(exported.Status, 0);
        EXPECT_EQ(exported.Out, "りんご\n");
        EXPECT_NE(exported.Err.find(row.ExportSays), std::string::npos) << exported.Err;
        if (row.Kind == TLockHolder::Import) {
            EXPECT_EQ(exported.Err.find("ウィンドウ"), std::string::npos) << exported.Err;
        }
        if (bare >= 0) close(bare);
    }
}

// A window's start during an import is refused at once, saying that an
// import has the list (not that a window does not answer).
TEST_F(ListCommand, AWindowStartDuringAnImportSaysSo)
{
    TInstanceLock import;
    ASSERT_TRUE(import.TryAcquire(temp.File(".q_card.lock"), TLockHolder::Import));
    TSingleInstance start(QString::fromStdString(dir.string()));
    EXPECT_EQ(start.Claim(), TSingleInstance::TClaim::Refused);
    const std::string message = start.Message().toStdString();
    EXPECT_NE(message.find("q_card --import"), std::string::npos) << message;
    EXPECT_EQ(message.find("応答しません"), std::string::npos) << message;
}

// The input is read whole before the lock is taken: while an import waits
// for a stalled pipe, a window (here its lock) and a second import get the
// list, and the first import then adds its lines to what they left.
TEST_F(ListCommand, AStalledInputDoesNotHoldTheList)
{
    SetData(J("りんご\r\n"));
    const std::string fifo = temp.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TProcessResult stalled;
    std::thread first([&] { stalled = Run({"--import", fifo}); });
    const int writer = open(fifo.c_str(), O_WRONLY);  // returns once the import reads
    ASSERT_GE(writer, 0);
    {
        TInstanceLock window;
        EXPECT_TRUE(window.TryAcquire(temp.File(".q_card.lock")));
    }
    WriteFileBytes(input, "みかん\n");
    fs::create_directory(temp.File("sub2"));  // for its streams: the first one's are in use
    const TProcessResult second = RunProcess(program, {"--import", input}, "", temp.File("sub2"));
    EXPECT_EQ(second.Status, 0) << second.Err;
    ASSERT_EQ(write(writer, "かき\n", 7), 7);
    close(writer);
    first.join();
    EXPECT_EQ(stalled.Status, 0) << stalled.Err;
    EXPECT_EQ(Data(), J("りんご\r\nみかん\r\nかき\r\n"));
}

TEST_F(ListCommand, ImportReadsAPipe)
{
    // as `q_card --import <(iconv -f SJIS list.txt)` hands it one
    const std::string fifo = temp.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a fifo for writing blocks until a reader opens it, so the writer needs a thread of
    // its own while Run starts the program that reads.
    std::thread writer([&] { WriteFileBytes(fifo, "りんご\n"); });
    const TProcessResult r = Run({"--import", fifo});
    writer.join();
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Data(), J("りんご\r\n"));
    fs::remove(fifo);
}

// "-" is standard input, a file or a pipe, read up to the same bound as a
// file.
TEST_F(ListCommand, ImportReadsStandardInput)
{
    const TProcessResult file = Run({"--import", "-"}, "りんご\nみかん\n");
    EXPECT_EQ(file.Status, 0) << file.Err;
    EXPECT_EQ(Data(), J("りんご\r\nみかん\r\n"));
    // ｶﾞｲﾄﾞ in CP932, through a pipe
    const TProcessResult pipe =
        Shell("printf '\\266\\336\\262\\304\\336\\r\\n' | \"$0\" --import - --cp932 --replace");
    EXPECT_EQ(pipe.Status, 0) << pipe.Err;
    EXPECT_EQ(Data(), J("ｶﾞｲﾄﾞ\r\n"));
    const TProcessResult endless = Shell("head -c 268435457 /dev/zero | \"$0\" --import -");
    EXPECT_EQ(endless.Status, 66);
    EXPECT_NE(endless.Err.find("標準入力"), std::string::npos) << endless.Err;
    EXPECT_NE(endless.Err.find("大きすぎます"), std::string::npos) << endless.Err;
    EXPECT_EQ(Data(), J("ｶﾞｲﾄﾞ\r\n"));
}

TEST_F(ListCommand, ImportFilesThatCannotBeReadOrWritten)
{
    SetData("a\r\n");
    EXPECT_EQ(Run({"--import", temp.File("missing.txt")}).Status, 66);
    EXPECT_EQ(Run({"--import", dir.string()}).Status, 66);          // a folder
    const TProcessResult endless = Run({"--import", "/dev/zero"});  // read up to the bound only
    EXPECT_EQ(endless.Status, 66);
    EXPECT_NE(endless.Err.find("大きすぎます"), std::string::npos) << endless.Err;
    WriteFileBytes(input, "b\n");
    fs::remove(dataFile);
    fs::create_directory(dataFile);  // a data file that cannot be read or replaced
    EXPECT_EQ(Run({"--import", input}).Status, 66);
    const TProcessResult replace = Run({"--import", input, "--replace"});
    EXPECT_EQ(replace.Status, 73);
    EXPECT_NE(replace.Err.find("元の一覧はそのままです"), std::string::npos) << replace.Err;
    EXPECT_TRUE(fs::is_directory(dataFile));
}

// Out is the whole of standard output, compared exactly; Says is looked for on standard error
// only.
struct ExportRow {
    const char* Name;
    std::string Data;
    std::vector<std::string> Options;
    int Status;
    std::string Out;
    std::vector<std::string> Says;
};

TEST_F(ListCommand, Export)
{
    const ExportRow rows[] = {
        {"UTF-8 with LF", J("りんご\r\n\r\nｶﾞｲﾄﾞ～\r\n"), {}, 0, "りんご\n\nｶﾞｲﾄﾞ～\n", {}},
        {"--crlf", J("りんご\r\nみかん"), {"--crlf"}, 0, "りんご\r\nみかん\r\n", {}},
        {"an empty list", "", {}, 0, "", {}},
        {"the old end-of-file mark", "a\r\n\x1A\r\n", {}, 0, "a\n", {}},
        // refused: nothing on standard output, the entries listed
        {"undefined bytes",
         "a\r\n\x85\x40\r\nb\x82\r\n",
         {},
         65,
         "",
         {"2 行目: コードページ932の文字ではないバイト 0x85 0x40", "3 行目",
          "コードページ932の文字でないバイトは、--cp932"}},
        {"--cp932 writes the bytes as they are",
         "a\r\n\x85\x40\r\n",
         {"--cp932"},
         0,
         "a\n\x85\x40\n",
         {}},
        {"a line feed inside an entry", "a\nb\r\nc\r\n", {}, 65, "", {"1 行目", "改行"}},
        {"... whatever the encoding", "a\nb\r\n", {"--cp932"}, 65, "", {"1 行目"}},
        {"a NUL", std::string("a\0b\r\n", 5), {}, 65, "", {"1 行目", "NUL"}},
    };
    for (const ExportRow& row : rows) {
        SCOPED_TRACE(row.Name);
        SetData(row.Data);
        std::vector<std::string> args{"--export"};
        args.insert(args.end(), row.Options.begin(), row.Options.end());
        const TProcessResult r = Run(args);
        EXPECT_EQ(r.Status, row.Status) << r.Err;
        EXPECT_EQ(r.Out, row.Out);
        for (const std::string& text : row.Says)
            EXPECT_NE(r.Err.find(text), std::string::npos) << text << " in:\n" << r.Err;
        EXPECT_EQ(r.Status == 0, r.Err.empty()) << r.Err;
        EXPECT_EQ(Data(), row.Data);  // never written
    }
}

TEST_F(ListCommand, ExportToAFileAndBackGivesTheListBack)
{
    // The entries are picked for what a conversion could lose: an empty one, half-width kana, ～
    // and －, whose Unicode mapping differs between CP932 and other Shift_JIS tables, ①, which
    // plain JIS X 0208 lacks, and a comma with quotes. They make the five that the message counts.
    const std::string list = J("りんご\r\n\r\nｶﾞｲﾄﾞ\r\n～－①\r\nx y,\"z\"\r\n");
    SetData(list);
    const std::string out = temp.File("out.txt");
    const TProcessResult exported = Run({"--export", out});
    EXPECT_EQ(exported.Status, 0) << exported.Err;
    EXPECT_NE(exported.Out.find("5 件"), std::string::npos) << exported.Out;
    EXPECT_EQ(ReadFileBytes(out), "りんご\n\nｶﾞｲﾄﾞ\n～－①\nx y,\"z\"\n");
    // A different list is put in place first, so the final comparison can hold only if the import
    // really wrote the file.
    SetData("old\r\n");
    EXPECT_EQ(Run({"--import", out, "--replace"}).Status, 0);
    EXPECT_EQ(Data(), list);
    // "-" is standard output; a device is written, never replaced
    EXPECT_EQ(Run({"--export", "-"}).Out, ReadFileBytes(out));
    EXPECT_EQ(Run({"--export", "/dev/null"}).Status, 0);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(ListCommand, ExportFaults)
{
    SetData("a\r\n");
    const TProcessResult self = Run({"--export", dataFile});
    EXPECT_EQ(self.Status, 73);
    EXPECT_EQ(Data(), "a\r\n");
    EXPECT_EQ(Run({"--export", temp.File("no/such/folder/out.txt")}).Status, 73);
    EXPECT_EQ(RunProcess(program, {"--export"}, "", dir, "/dev/full").Status, 73);
    SetData(
        "a\r\n\x1A"
        "b\r\n");  // a list that cannot be read whole is not exported in part
    EXPECT_EQ(Run({"--export"}).Status, 66);
    fs::remove(dataFile);
    const TProcessResult missing = Run({"--export"});
    EXPECT_EQ(missing.Status, 66);
    EXPECT_NE(missing.Err.find("q_data.txt"), std::string::npos) << missing.Err;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// The list that an export pipes into re_match --utf8 --list is the data
// file's: the same entries found at the same lines and CP932 positions.
TEST_F(ListCommand, ExportPipedToReMatchFindsWhatTheDataFileHolds)
{
    SetData(J("東京タワー\r\n\r\n沖縄そば\r\nｶﾞｲﾄﾞ\r\n沖縄\r\n"));
    for (const char* options : {"", "--crlf"}) {
        for (const char* query : {"沖縄", "--fuzzy がいど", "--plain --all 沖縄"}) {
            const std::string tail = std::string(" --utf8 ") + query;
            const TProcessResult piped =
                Shell("\"$0\" --export " + std::string(options) + " | \"$1\" --list -" + tail);
            const TProcessResult direct = Shell("\"$1\" --list q_data.txt" + tail);
            EXPECT_EQ(piped.Status, 0) << query << piped.Err;
            EXPECT_NE(piped.Out, "");
            EXPECT_EQ(piped.Out, direct.Out) << query;
        }
    }
    EXPECT_EQ(Shell("\"$0\" --export | \"$1\" --utf8 --list - 沖縄").Out, "3 1 4\t沖縄そば\n");
}

// Standard output closed: the toolkit's descriptors must not take its
// number, so the export fails as into any unwritable output. (Eight bytes
// are what the toolkit's eventfd would take without a fault.)
TEST_F(ListCommand, ExportToAClosedStandardOutputFails)
{
    SetData("abcdefg\r\n");
    const TProcessResult r = Shell("exec \"$0\" --export >&-");
    EXPECT_EQ(r.Status, 73) << r.Err;
    EXPECT_NE(r.Err.find("標準出力"), std::string::npos) << r.Err;
    // and an import, whose summary cannot be shown, still does its work
    WriteFileBytes(input, "b\n");
    EXPECT_EQ(Shell("exec \"$0\" --import in.txt >&- <&-").Status, 0);
    EXPECT_EQ(Data(), "abcdefg\r\nb\r\n");
}

// No export goes over a file that q_card keeps beside the list, whatever
// the path names it by: the lock stays the one a window holds, the
// settings, the saves' temporary files and the side files stay as they are.
TEST_F(ListCommand, ExportRefusesQCardsOwnFiles)
{
    SetData("a\r\n");
    const std::string lockFile = temp.File(".q_card.lock");
    TInstanceLock window;
    ASSERT_TRUE(window.TryAcquire(lockFile));
    WriteFileBytes(temp.File("q_card.ini"), "[setting]\r\n");
    WriteFileBytes(temp.File("q_data.conflict-20250101-000000.txt"), "b\r\n");
    fs::create_directory(temp.File("sub"));
    fs::create_symlink(lockFile, temp.File("sub/link"));
    const struct {
        std::string Target, Says;
    } rows[] = {
        {lockFile, "ロックファイル"},
        {temp.File("sub/../.q_card.lock"), "ロックファイル"},
        {temp.File("sub/link"), "ロックファイル"},
        {temp.File("q_card.ini"), "設定ファイル"},
        {temp.File(".q_data.txt.tmp12345.6"), "保存に使うファイル"},
        {temp.File(".q_card.ini.tmp12345.6"), "保存に使うファイル"},
        {temp.File("q_data.conflict-20250101-000000.txt"), "保存に使うファイル"},
        {dataFile, "一覧のファイルそのもの"},
    };
    struct stat lockBefore {};
    ASSERT_EQ(stat(lockFile.c_str(), &lockBefore), 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Target);
        const TProcessResult r = Run({"--export", row.Target});
        EXPECT_EQ(r.Status, 73);
        EXPECT_NE(r.Err.find(row.Says), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("書き出しません"), std::string::npos) << r.Err;
    }
    struct stat lockAfter {};
    ASSERT_EQ(stat(lockFile.c_str(), &lockAfter), 0);
    EXPECT_EQ(lockAfter.st_ino, lockBefore.st_ino);
    EXPECT_EQ(Run({"--import", dataFile}).Status, 75);  // the window's lock still holds
    EXPECT_EQ(ReadFileBytes(temp.File("q_card.ini")), "[setting]\r\n");
    EXPECT_EQ(ReadFileBytes(temp.File("q_data.conflict-20250101-000000.txt")), "b\r\n");
    EXPECT_FALSE(fs::exists(temp.File(".q_data.txt.tmp12345.6")));
    EXPECT_EQ(Data(), "a\r\n");
    // A name that is merely like them is no file of q_card's.
    EXPECT_EQ(Run({"--export", temp.File("sub/q_card.ini")}).Status, 0);
}

// An export follows a symlink only where the kernel's protected-symlinks
// rule would: a link that another user planted in a sticky folder that all
// may write is refused, and the file it points to stays as it was. Root
// gives the links their owners (the rule binds root too).
TEST_F(ListCommand, ExportFollowsOnlyLinksThatCannotHaveBeenPlanted)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a link another user's uid";
    SetData(J("りんご\r\n"));
    const uid_t other = 65533;  // any uid but root's
    const std::string notes = temp.File("notes2.txt");
    const std::string sticky = temp.File("shared"), plain = temp.File("plain");
    fs::create_directory(sticky);
    fs::create_directory(plain);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    ASSERT_EQ(chmod(plain.c_str(), 0777), 0);
    const struct {
        const char* Name;
        std::string Link;
        uid_t Owner;
        int Status;
    } rows[] = {
        {"another user's, sticky folder", sticky + "/list.txt", other, 73},
        {"another user's, on the way", sticky + "/dir", other, 73},
        {"the user's own, sticky folder", sticky + "/mine.txt", 0, 0},
        {"another user's, folder not sticky", plain + "/list.txt", other, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        WriteFileBytes(notes, "my notes\n");
        const bool onTheWay = row.Link.ends_with("/dir");
        fs::create_symlink(onTheWay ? temp.Path() : fs::path(notes), row.Link);
        ASSERT_EQ(lchown(row.Link.c_str(), row.Owner, row.Owner), 0);
        const std::string target = onTheWay ? row.Link + "/notes2.txt" : row.Link;
        const TProcessResult r = Run({"--export", target});
        EXPECT_EQ(r.Status, row.Status) << r.Err;
        EXPECT_EQ(ReadFileBytes(notes), row.Status == 0 ? "りんご\n" : "my notes\n");
        if (row.Status != 0) {
            EXPECT_NE(r.Err.find("シンボリックリンク"), std::string::npos) << r.Err;
            EXPECT_TRUE(fs::is_symlink(row.Link));
        }
        fs::remove(row.Link);
    }
}

// An import stops while the lock is held, but an export goes on: it prints the saved list with
// status 0 and puts a warning on standard error. The rule in Export that success leaves standard
// error empty therefore holds only without a window.
TEST_F(ListCommand, ExportBesideAWindowSaysWhatItLacks)
{
    SetData(J("りんご\r\n"));
    TInstanceLock window;
    ASSERT_TRUE(window.TryAcquire(temp.File(".q_card.lock")));
    const TProcessResult r = Run({"--export"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "りんご\n");
    EXPECT_NE(r.Err.find("保存されていない変更"), std::string::npos) << r.Err;
    EXPECT_TRUE(window.Held());
}

TEST_F(ListCommand, UsageHelpAndVersion)
{
    const TScopedEnv noDisplay(NoDisplay());
    const std::vector<std::vector<std::string>> bad = {
        {"--import"},
        {"--import", "f", "--export"},
        {"--export", "--replace"},
        {"--import", "f", "--crlf"},
        {"--cp932"},
        {"--export", "a", "b"},
        {"--import", "f", "g"},
        {"--export", "--bogus"},
        {"--export=out.txt"},
        {"--import", "--cp932"},  // an option where the file belongs
        {"--export", "--convert"},
        {"--export", "--skip-bad"},
        {"--import", "f", "--rejects", "r"},  // without --skip-bad
        {"--import", "f", "--skip-bad", "--rejects"},
        // no command: an unknown option or a stray word never opens the window
        {"--bogus"},
        {"-V"},
        {"--exprt"},
        {"list.txt"},
        {"-reverse", "--bogus"},
        {"-platform"},  // the toolkit's option without its value
        {"--version=1"},
    };
    for (const auto& args : bad) {
        const TProcessResult r = Run(args);
        EXPECT_EQ(r.Status, 64) << args[0] << " " << r.Err;
        EXPECT_NE(r.Err.find("使い方: q_card --import"), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("q_card --help"), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
    }
    EXPECT_FALSE(Data());  // none of them touched the list
    EXPECT_NE(Run({"--import", "--replace", input}).Err.find("--import の後にファイル名が必要です"),
              std::string::npos);
    EXPECT_NE(Run({"--bogus"}).Err.find("知らないオプションです: --bogus"), std::string::npos);
    for (const bool japanese : {false, true}) {
        const TScopedEnv locale{{"LC_ALL", japanese ? "ja_JP.UTF-8" : "C"}};
        const TProcessResult help = Run({"--help"});
        EXPECT_EQ(help.Status, 0);
        EXPECT_EQ(help.Out.rfind(japanese ? "使い方: q_card" : "usage: q_card", 0), 0u) << help.Out;
        EXPECT_EQ(help.Out.find(japanese ? "Exit status" : "終了ステータス"), std::string::npos);
        for (const char* option :
             {"--import FILE|-", "--export [FILE|-]", "--replace", "--cp932", "--convert",
              "--skip-bad", "--rejects FILE", "--crlf", "--version"})
            EXPECT_NE(help.Out.find(option), std::string::npos) << option;
        for (const char* status : {"64 ", "65 ", "66 ", "69 ", "70 ", "73 ", "75 "})
            EXPECT_NE(help.Out.find(status), std::string::npos) << status;
    }
    const TProcessResult version = Run({"--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, "q_card " QCARD_VERSION "\n");
}

// The data folder's checks, from the shell: a folder others may write is
// narrowed and said so; a list that is a link into a place others may
// write is refused with 73 and left as it is.
TEST_F(ListCommand, ADataFolderOthersMayUseIsNarrowedOrRefused)
{
    WriteFileBytes(input, "apple\n");
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    TProcessResult r = Run({"--import", input});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Err.find("0700"), std::string::npos) << r.Err;
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    TempDir elsewhere;
    ASSERT_EQ(chmod(elsewhere.Path().c_str(), 0777), 0);
    WriteFileBytes(elsewhere.File("list.txt"), "pear\r\n");
    fs::remove(dataFile);
    fs::create_symlink(elsewhere.File("list.txt"), dataFile);
    const std::vector<std::vector<std::string>> commands = {{"--import", input}, {"--export"}};
    for (const auto& args : commands) {
        r = Run(args);
        EXPECT_EQ(r.Status, 73) << args[0] << ": " << r.Err;
        EXPECT_NE(r.Err.find("シンボリックリンク"), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "") << args[0];
    }
    EXPECT_EQ(ReadFileBytes(elsewhere.File("list.txt")), "pear\r\n");
}

// Without a display the window is not attempted: a message that names the
// variables to set, status 69, nothing written. The platform is picked as
// the toolkit picks it; a display named but not there is the toolkit's to
// find, and ends the same way.
TEST_F(ListCommand, NoDisplayEndsWith69)
{
    struct Case {
        const char* Name;
        TScopedEnv::TValues Env;
        std::vector<std::string> Args;
        std::vector<std::string> Says;
    };
    const Case cases[] = {
        {"nothing set", {}, {}, {"DISPLAY も WAYLAND_DISPLAY も"}},
        {"xcb asked for, only Wayland there",
         {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-9"}},
         {},
         {"DISPLAY が", "QT_QPA_PLATFORM=xcb"}},
        {"-platform over QT_QPA_PLATFORM",
         {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":0"}},
         {"-platform", "wayland"},
         {"WAYLAND_DISPLAY が", "-platform wayland"}},
        {"a list of platforms, each lacking",
         {{"QT_QPA_PLATFORM", "wayland;xcb"}},
         {},
         {"DISPLAY"}},
        {"a display named but not there",
         {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":4242"}},
         {"-reverse"},
         {"DISPLAY=:4242", "つながりません"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TScopedEnv::TValues values = NoDisplay();
        values.insert(values.end(), c.Env.begin(), c.Env.end());
        const TScopedEnv env(values);
        const TProcessResult r = Run(c.Args);
        EXPECT_EQ(r.Status, 69) << r.Err;
        EXPECT_EQ(r.Err.find("Reinstalling"), std::string::npos) << r.Err;
        for (const std::string& text : c.Says)
            EXPECT_NE(r.Err.find(text), std::string::npos) << text << " in:\n" << r.Err;
        EXPECT_FALSE(Data());
    }
}

// The toolkit's own options, with their values, reach the window: it
// opens (offscreen, no display needed), creates the data file and closes
// on SIGTERM as on Esc.
TEST_F(ListCommand, ToolkitOptionsReachTheWindow)
{
    const TScopedEnv noDisplay(NoDisplay());
    // The data file appears as the window starts; its signal handlers are
    // set up right after.
    const TProcessResult r = Shell(
        "\"$0\" -platform offscreen -reverse -style fusion --stylesheet=none.qss -name q "
        "-qwindowtitle t -qwindowgeometry 200x40+0+0 -session s & pid=$!\n"
        "i=0; while [ ! -e q_data.txt ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
        "sleep 0.3; kill -TERM $pid; wait $pid");
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Data(), "");
    EXPECT_EQ(r.Err.find("q_card: "), std::string::npos) << r.Err;
}

// The toolkit's own options are no commands: the window opens with them, as
// it did before the shell's commands were there. (Read as letters run
// together, "-reverse" and "-platformtheme" would hold "-v" and "-h".)
TEST(ListCommandLine, ToolkitOptionsOpenTheWindow)
{
    const std::vector<std::vector<std::string>> toolkit = {
        {"-reverse"},
        {"-platformtheme", "gtk3"},
        {"-visual", "TrueColor"},
        {"-style", "fusion"},
        {"--style=fusion", "-stylesheet", "a.qss", "-stylesheet=b.qss"},
        {"-display", ":1", "-geometry", "10x10", "-name", "n", "-title", "t", "-icon", "i"},
        {"-platformpluginpath", "p", "-plugin", "evdevkeyboard", "-qwindowicon", "i",
         "-qwindowtitle", "--export", "-qwindowgeometry", "1x1"},  // a value, whatever it holds
        {"-session", "s", "-qmljsdebugger=port:1", "-qmljsdebugger", "x", "-widgetcount",
         "-testability", "-nograb", "-dograb", "-sync"},
        {"--", "-reverse"},  // no: after "--" a word is no option (below)
        {},
    };
    for (const auto& args : toolkit) {
        std::vector<std::string> words{"q_card"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(words.size());
        const bool operand = !args.empty() && args[0] == "--";
        if (operand) {
            EXPECT_THROW(ParseCommandLine(argc, argv.data()), TUsageError);
            continue;
        }
        EXPECT_EQ(RunListCommand(argc, argv.data()), std::nullopt) << (args.empty() ? "" : args[0]);
    }
    // -platform's value is kept (the last one, as the toolkit takes it), and
    // toolkit options beside a command are no fault.
    const char* const words[] = {"q_card",    "-platform", "xcb",     "--export",
                                 "-platform", "offscreen", "out.txt", nullptr};
    const TCommandLine c = ParseCommandLine(7, words);
    EXPECT_EQ(c.Command, TCommand::Export);
    EXPECT_EQ(c.File, "out.txt");
    EXPECT_EQ(c.Platform, "offscreen");
}

}  // namespace
