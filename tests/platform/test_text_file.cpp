#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "other_user.h"
#include "platform/text_file.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

class InTempDir : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return temp.File(name); }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(temp.Path()))
            names.push_back(e.path().filename());
        return names;
    }
    TempDir temp;
};

// The whole data of a file, read `piece` bytes at a time.
std::string ReadAll(TextFileReader& r, std::size_t piece)
{
    std::string data, buf(piece, '\0');
    while (std::size_t n = r.ReadData(buf.data(), piece)) data.append(buf.data(), n);
    return data;
}

using TextFileRead = InTempDir;

// The data ends at the first Ctrl+Z; what follows it is more than the old
// end-of-file mark unless it is line ends only.
TEST_F(TextFileRead, TheDataEndsAtTheFirstCtrlZ)
{
    const std::string far(100000, 'x');  // beyond the first read of any piece
    const struct {
        std::string bytes, data;
        bool more;
    } cases[] = {
        {"a\r\nb\x1a"
         "c\r\n",
         "a\r\nb", true},
        {"\x1a"
         "abc",
         "", true},
        {"a\r\nb\x1a", "a\r\nb", false},
        {"a\r\n\x1a\r\n\n\r", "a\r\n", false},
        {"a\r\n\x1a\x1a", "a\r\n", true},  // a second mark is more than the mark
        {"", "", false},
        {"a\r\n", "a\r\n", false},
        {std::string("a\0b\r\n", 5), std::string("a\0b\r\n", 5), false},  // NUL is data
        {far + "\x1a" + std::string(80000, '\n'), far, false},
        {far + "\x1a" + std::string(80000, '\n') + "y", far, true},
    };
    for (const auto& c : cases)
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
            WriteWholeFile(Path("f"), c.bytes);
            TextFileReader r(Path("f"));
            EXPECT_EQ(ReadAll(r, piece), c.data)
                << testing::PrintToString(c.bytes.substr(0, 20)) << piece;
            EXPECT_EQ(r.MoreAfterEnd(), c.more)
                << testing::PrintToString(c.bytes.substr(0, 20)) << piece;
        }
}

// A FIFO, a device (through a symlink) and a folder are refused at once, in
// Japanese, without waiting for a writer; nothing of them is read.
TEST_F(TextFileRead, OnlyARegularFileIsRead)
{
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", Path("zero"));
    fs::create_directory(Path("dir"));
    const struct {
        const char* name;
        const char* kind;
    } cases[] = {{"fifo", "FIFO"}, {"zero", "デバイス"}, {"dir", "フォルダー"}};
    for (const auto& c : cases) {
        for (int how = 0; how < 2; ++how) {
            try {
                if (how == 0)
                    TextFileReader r(Path(c.name));
                else
                    ReadWholeFile(Path(c.name));
                ADD_FAILURE() << c.name << " was read";
            } catch (const EInOutError& e) {
                EXPECT_NE(e.Message().find(c.kind), std::string::npos) << e.Message();
                EXPECT_NE(e.Message().find("通常のファイルではありません"), std::string::npos)
                    << e.Message();
                EXPECT_NE(e.Message().find(Path(c.name)), std::string::npos) << e.Message();
            }
        }
    }
}

// A pipe claims no size at all: a stream is read until the writer closes it.
TEST_F(TextFileRead, AStreamIsReadToItsRealEnd)
{
    std::string data = "apple\r\nbanana\r\n";
    for (int i = 0; i < 20000; ++i) data += "entry " + std::to_string(i) + "\r\n";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([&] {
        for (std::size_t at = 0; at < data.size();) {
            const ssize_t w =
                write(fds[1], data.data() + at, std::min<std::size_t>(4096, data.size() - at));
            if (w <= 0) break;
            at += static_cast<std::size_t>(w);
        }
        close(fds[1]);
    });
    TextFileReader r("/dev/fd/" + std::to_string(fds[0]), TFileKinds::AnyButDirectory);
    EXPECT_EQ(r.FileSize(), 0u);
    EXPECT_EQ(ReadAll(r, 1000), data);
    writer.join();
    close(fds[0]);
}

TEST_F(TextFileRead, AFileLargerThanTheLimitIsNotRead)
{
    WriteWholeFile(Path("f"), std::string(100, 'x'));
    EXPECT_EQ(ReadWholeFile(Path("f"), 100).size(), 100u);
    try {
        ReadWholeFile(Path("f"), 99);
        ADD_FAILURE() << "read beyond the limit";
    } catch (const EInOutError& e) {
        EXPECT_NE(e.Message().find("大きすぎます"), std::string::npos) << e.Message();
    }
}

TEST_F(TextFileRead, MissingFileOrDirectoryRaises)
{
    EXPECT_THROW(TextFileReader(Path("missing")), EInOutError);
    EXPECT_THROW(TextFileReader(temp.Path().string()), EInOutError);
    try {
        TextFileReader r(Path("missing"));
    } catch (const EInOutError& e) {
        EXPECT_NE(e.Message().find("missing"), std::string::npos);
        EXPECT_NE(e.Message().find("見つかりません"), std::string::npos);
    }
}

using TextFileWrite = InTempDir;

TEST_F(TextFileWrite, CommitReplacesAndLeavesNoTemporaryFile)
{
    WriteWholeFile(Path("data"), "old\r\n");
    {
        TextFileWriter w(Path("data"));
        w.WriteLine("a");
        w.WriteLine("");
        w.Commit();
    }
    EXPECT_EQ(ReadWholeFile(Path("data")), "a\r\n\r\n");
    EXPECT_EQ(Files(), std::vector<std::string>{"data"});
}

TEST_F(TextFileWrite, ACommitRemovesWhatKilledWritersLeft)
{
    // A process id far above any the system hands out is a dead writer's;
    // the parent of this test is a live one.
    const std::string dead = Path(".data.tmp999999999.1");
    const std::string live = Path((".data.tmp" + std::to_string(getppid()) + ".1").c_str());
    WriteWholeFile(dead, "half");
    WriteWholeFile(live, "writing");
    WriteWholeFile(Path("data"), "new\r\n");
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(live));
}

TEST_F(TextFileWrite, WithoutCommitTheTargetStaysAsItWas)
{
    WriteWholeFile(Path("data"), "old\r\n");
    {
        TextFileWriter w(Path("data"));
        w.WriteLine("new");
    }
    EXPECT_EQ(ReadWholeFile(Path("data")), "old\r\n");
    EXPECT_EQ(Files(), std::vector<std::string>{"data"});
}

TEST_F(TextFileWrite, AFailedWriteKeepsTheOldFileWhole)
{
    const std::string old = "old entry\r\n";
    WriteWholeFile(Path("data"), old);
    // Lower the file-size limit so that the write fails part way.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = saved;
    low.rlim_cur = TextFileWriteBufferSize / 2;
    setrlimit(RLIMIT_FSIZE, &low);
    bool raised = false;
    try {
        TextFileWriter w(Path("data"));
        std::string line(1000, 'z');
        for (int i = 0; i < 100; ++i) w.WriteLine(line);
        w.Commit();
    } catch (const EInOutError& e) {
        raised = true;
        EXPECT_NE(e.Message().find("data"), std::string::npos);
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(raised);
    EXPECT_EQ(ReadWholeFile(Path("data")), old);
    EXPECT_EQ(Files(), std::vector<std::string>{"data"});
}

TEST_F(TextFileWrite, AMissingDirectoryOrADirectoryTargetRaises)
{
    EXPECT_THROW(TextFileWriter(Path("no/such/file")), EInOutError);
    fs::create_directory(Path("sub"));
    EXPECT_THROW(TextFileWriter(Path("sub")), EInOutError);
}

TEST_F(TextFileWrite, ASymlinkedTargetKeepsItsLinkAndPermissions)
{
    WriteWholeFile(Path("real"), "old\r\n");
    chmod(Path("real").c_str(), 0600);
    fs::create_symlink("real", Path("link"));
    WriteWholeFile(Path("link"), "new\r\n");
    EXPECT_TRUE(fs::is_symlink(Path("link")));
    EXPECT_EQ(ReadWholeFile(Path("real")), "new\r\n");
    struct stat st {};
    stat(Path("real").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// New files hold personal data: no other user reads them, whatever the
// umask. An existing file keeps the mode it has.
TEST_F(TextFileWrite, NewFilesArePrivateWhateverTheUmask)
{
    WriteWholeFile(Path("shared"), "old\r\n");
    chmod(Path("shared").c_str(), 0644);
    const mode_t old = umask(0);
    WriteWholeFile(Path("new"), "x\r\n");
    EnsureTextFileExists(Path("created"));
    WriteWholeFile(Path("shared"), "new\r\n");
    umask(old);
    const struct {
        const char* name;
        mode_t mode;
    } cases[] = {{"new", 0600}, {"created", 0600}, {"shared", 0644}};
    for (const auto& c : cases) {
        struct stat st {};
        ASSERT_EQ(stat(Path(c.name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.mode) << c.name;
    }
}

// Nothing but a regular file is replaced: not a FIFO, nor one behind a link
// (as a run as root would replace a device node).
TEST_F(TextFileWrite, NothingButARegularFileIsReplaced)
{
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_symlink("fifo", Path("link"));
    for (const char* name : {"fifo", "link"}) {
        try {
            WriteWholeFile(Path(name), "x\r\n");
            ADD_FAILURE() << name << " was replaced";
        } catch (const EInOutError& e) {
            EXPECT_NE(e.Message().find("FIFO"), std::string::npos) << e.Message();
        }
        EXPECT_TRUE(fs::is_fifo(Path("fifo"))) << name;
    }
    EXPECT_EQ(Files().size(), 2u);  // no temporary file left
}

// The version of a file read whole, as a load takes it.
TFileVersion VersionOfRead(const std::string& path)
{
    TextFileReader r(path);
    ReadAll(r, 7);
    r.MoreAfterEnd();
    return r.Version();
}

// Writes `bytes` into the file itself (same inode), as `cp -p` does, and
// sets the modification time to `mtime` when given.
void RewriteInPlace(const std::string& path, const std::string& bytes,
                    const timespec* mtime = nullptr)
{
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    if (mtime) {
        const timespec times[2] = {{0, UTIME_OMIT}, *mtime};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
}

// Given the version of the file as it was read, a commit leaves a file that
// holds other bytes since as the other writer left it and puts its content
// beside; a file whose stamp alone changed (a touch, the same bytes written
// again) is no conflict.
TEST_F(TextFileWrite, AFileChangedSinceItWasReadIsNotOverwritten)
{
    const std::string path = Path("q_data.txt");
    const std::string old = "apple\r\nbanana\r\n";
    const struct {
        const char* edit;
        bool beside;
    } cases[] = {{"none", false},
                 {"appended", true},
                 {"other bytes by rename", true},
                 {"same bytes by rename", false},
                 {"touched", false},
                 {"same bytes in place", false},
                 {"one byte, size and mtime kept", true},
                 {"after the Ctrl+Z, size and mtime kept", true},
                 {"removed", false}};
    for (const auto& c : cases) {
        const std::string edit = c.edit;
        WriteWholeFile(path, old + "\x1a\r\n");
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        const TFileVersion loaded = VersionOfRead(path);
        // Later than the load by a whole second, whatever the clock's grain.
        const timespec later = {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec};
        if (edit == "appended") {
            std::ofstream(path, std::ios::app) << "cherry\r\n";
        } else if (edit == "other bytes by rename") {
            WriteWholeFile(path, "apple\r\nbanana\r\ncherry\r\n");
        } else if (edit == "same bytes by rename") {
            WriteWholeFile(path, old + "\x1a\r\n");
        } else if (edit == "touched") {
            const timespec times[2] = {{0, UTIME_OMIT}, later};
            utimensat(AT_FDCWD, path.c_str(), times, 0);
        } else if (edit == "same bytes in place") {
            RewriteInPlace(path, old + "\x1a\r\n", &later);
        } else if (edit == "one byte, size and mtime kept") {
            RewriteInPlace(path, "apple\r\nbanane\r\n\x1a\r\n", &st.st_mtim);
        } else if (edit == "after the Ctrl+Z, size and mtime kept") {
            RewriteInPlace(path, old + "\x1aXY", &st.st_mtim);
        } else if (edit == "removed") {
            fs::remove(path);
        }
        const std::string before = fs::exists(path) ? ReadWholeFile(path) : "";
        TextFileWriter w(path, loaded);
        w.WriteLine("banana");
        const TextFileWriter::TCommitted done = w.Commit();
        EXPECT_EQ(done.Beside, c.beside) << edit;
        if (c.beside) {
            EXPECT_EQ(ReadWholeFile(path), before) << edit;
            EXPECT_EQ(ReadWholeFile(done.File), "banana\r\n") << edit;
            EXPECT_EQ(fs::path(done.File).parent_path(), temp.Path()) << edit;
            EXPECT_EQ(fs::path(done.File).filename().string().rfind("q_data.conflict-", 0), 0u)
                << done.File;
            EXPECT_EQ(SideFilesOf(path), std::vector<std::string>{done.File}) << edit;
        } else {
            EXPECT_EQ(ReadWholeFile(path), "banana\r\n") << edit;
            EXPECT_EQ(done.Version.Stamp, *StampOfPath(path)) << edit;
            EXPECT_EQ(done.Version.Digest, VersionOfRead(path).Digest) << edit;
            EXPECT_TRUE(SideFilesOf(path).empty()) << edit;
        }
        for (const std::string& name : Files()) fs::remove(temp.Path() / name);
    }
}

// With every name of the second taken, the side file gets a name of a
// later second; where none can be made the message says so in Japanese and
// names no list as the file that failed.
TEST_F(TextFileWrite, SideFileNamesAreNeverExhausted)
{
    const std::string path = Path("q_data.txt");
    WriteWholeFile(path, "apple\r\n");
    const TFileVersion loaded = VersionOfRead(path);
    WriteWholeFile(path, "cherry\r\n");
    const std::time_t now = std::time(nullptr);
    // This second's names and the next's (the clock may turn meanwhile).
    for (std::time_t t = now; t <= now + 1; ++t)
        for (int attempt = 1; attempt <= SideFileNamesPerSecond; ++attempt)
            std::ofstream(SideFileName(path, t, attempt)) << "x";
    TextFileWriter w(path, loaded);
    w.WriteLine("banana");
    const TextFileWriter::TCommitted done = w.Commit();
    ASSERT_TRUE(done.Beside);
    EXPECT_EQ(ReadWholeFile(done.File), "banana\r\n");
    EXPECT_EQ(ReadWholeFile(path), "cherry\r\n");
    EXPECT_EQ(fs::path(done.File).filename().string().rfind("q_data.conflict-", 0), 0u);
    EXPECT_EQ(SideFilesOf(path).size(), 2u * SideFileNamesPerSecond + 1);
}

// Every name of every second the writer tries is taken: the message says in
// Japanese that no side file could be made, and names no list as the file
// that failed; both files stay as they were.
TEST_F(TextFileWrite, NoFreeSideFileNameIsSaidInJapanese)
{
    const std::string path = Path("q_data.txt");
    WriteWholeFile(path, "apple\r\n");
    const TFileVersion loaded = VersionOfRead(path);
    WriteWholeFile(path, "cherry\r\n");
    // A minute more than the writer tries, for the time the files take.
    const std::time_t now = std::time(nullptr);
    const int seconds = SideFileSeconds + 60;
    for (std::time_t t = now; t <= now + seconds; ++t)
        for (int attempt = 1; attempt <= SideFileNamesPerSecond; ++attempt)
            close(open(SideFileName(path, t, attempt).c_str(), O_CREAT | O_WRONLY, 0600));
    TextFileWriter w(path, loaded);
    w.WriteLine("banana");
    try {
        w.Commit();
        ADD_FAILURE() << "committed";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message().find("q_data.txt」"), std::string::npos) << e.Message();
        EXPECT_EQ(e.Message().find("File exists"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("別のファイルを作れませんでした"), std::string::npos)
            << e.Message();
    }
    EXPECT_EQ(ReadWholeFile(path), "cherry\r\n");
    // no temporary file left
    EXPECT_EQ(Files().size(), (seconds + 1u) * SideFileNamesPerSecond + 1);
}

// The side files of a list are its own, regular files only, in the order
// they were made.
TEST_F(TextFileWrite, SideFilesOfAListInTheOrderMade)
{
    const std::string path = Path("q_data.txt");
    WriteWholeFile(path, "apple\r\n");
    const char* const mine[] = {
        "q_data.conflict-20250101-000000.txt", "q_data.conflict-20250101-000000-2.txt",
        "q_data.conflict-20250101-000000-10.txt", "q_data.conflict-20250101-000001.txt"};
    for (const char* name : {mine[3], mine[2], mine[0], mine[1]}) WriteWholeFile(Path(name), "x");
    for (const char* name : {"other.conflict-20250101-000000.txt", "q_data.conflict-.txt",
                             "q_data.conflict-20250101-000000.csv", "q_data.txt.tmp1.2"})
        WriteWholeFile(Path(name), "x");
    fs::create_directory(Path("q_data.conflict-20250101-000002.txt"));
    fs::create_symlink("q_data.txt", Path("q_data.conflict-20250101-000003.txt"));
    std::vector<std::string> expected;
    for (const char* name : mine) expected.push_back(Path(name));
    EXPECT_EQ(SideFilesOf(path), expected);
}

TEST(SideFileName, SaysWhatAndWhen)
{
    std::tm local{};
    local.tm_year = 2025 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 2;
    local.tm_hour = 15;
    local.tm_min = 30;
    local.tm_sec = 45;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    const struct {
        const char* target;
        int attempt;
        const char* side;
    } cases[] = {
        {"/d/q_data.txt", 1, "/d/q_data.conflict-20250102-153045.txt"},
        {"/d/q_data.txt", 3, "/d/q_data.conflict-20250102-153045-3.txt"},
        {"/d/.list", 1, "/d/.list.conflict-20250102-153045"},
        {"list", 1, "./list.conflict-20250102-153045"},
    };
    for (const auto& c : cases) EXPECT_EQ(SideFileName(c.target, when, c.attempt), c.side);
}

// A run as root in a user's folder: what it replaces keeps the user's owner,
// group and mode, what it creates is the folder owner's, and no other user
// reads a new file.
TEST_F(TextFileWrite, ARunAsRootLeavesTheUsersFilesTheUsers)
{
    if (!OtherUser::CanCreate()) GTEST_SKIP() << OtherUser::SkipReason();
    const OtherUser user, stranger;
    ASSERT_EQ(chown(temp.Path().c_str(), user.Uid(), user.Gid()), 0);
    chmod(temp.Path().c_str(), 0755);
    WriteWholeFile(Path("q_data.txt"), "old\r\n");
    ASSERT_EQ(chown(Path("q_data.txt").c_str(), user.Uid(), user.Gid()), 0);
    chmod(Path("q_data.txt").c_str(), 0640);
    WriteWholeFile(Path("q_data.txt"), "new\r\n");
    WriteWholeFile(Path("q_card.ini"), "[setting]\n");
    EnsureTextFileExists(Path("created.txt"));
    const struct {
        const char* name;
        mode_t mode;
    } cases[] = {{"q_data.txt", 0640}, {"q_card.ini", 0600}, {"created.txt", 0600}};
    for (const auto& c : cases) {
        struct stat st {};
        ASSERT_EQ(stat(Path(c.name).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, user.Uid()) << c.name;
        EXPECT_EQ(st.st_gid, user.Gid()) << c.name;
        EXPECT_EQ(st.st_mode & 0777, c.mode) << c.name;
    }
    // The user replaces them as before; another user reads none of them.
    EXPECT_EQ(std::system(user.Command("printf x > " + Path("q_card.ini")).c_str()), 0);
    EXPECT_NE(std::system(stranger.Command("cat " + Path("q_card.ini") + " 2>/dev/null").c_str()),
              0);
}

TEST_F(TextFileWrite, EnsureExistsCreatesButNeverChangesAFile)
{
    EnsureTextFileExists(Path("new"));
    EXPECT_EQ(ReadWholeFile(Path("new")), "");
    WriteWholeFile(Path("empty"), std::string_view{});  // a view without a pointer
    EXPECT_EQ(ReadWholeFile(Path("empty")), "");
    {
        TextFileWriter w(Path("empty"));
        w.WriteLine(std::string_view{});
        w.Commit();
    }
    EXPECT_EQ(ReadWholeFile(Path("empty")), "\r\n");
    const std::string bytes =
        "a\r\nb\x1a"
        "c";
    WriteWholeFile(Path("old"), bytes);
    struct stat before {};
    stat(Path("old").c_str(), &before);
    EnsureTextFileExists(Path("old"));
    struct stat after {};
    stat(Path("old").c_str(), &after);
    EXPECT_EQ(ReadWholeFile(Path("old")), bytes);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
}

}  // namespace
