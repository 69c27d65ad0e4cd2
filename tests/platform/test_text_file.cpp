#include "platform/text_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

class InTempDir : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return temp.File(name); }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(temp.Path())) names.push_back(e.path().filename());
        return names;
    }
    TempDir temp;
};

// The whole data of a file, read `piece` bytes at a time.
std::string ReadAll(const std::string& path, std::size_t piece)
{
    TextFileReader r(path);
    std::string data, buf(piece, '\0');
    while (std::size_t n = r.ReadData(buf.data(), piece)) data.append(buf.data(), n);
    return data;
}

using TextFileRead = InTempDir;

TEST_F(TextFileRead, TheDataEndsAtTheFirstCtrlZ)
{
    const struct {
        std::string bytes, data;
    } cases[] = {
        {"a\r\nb\x1a" "c\r\n", "a\r\nb"},
        {"\x1a" "abc", ""},
        {"", ""},
        {std::string("a\0b\r\n", 5), std::string("a\0b\r\n", 5)},  // NUL is data
        {std::string(10000, 'x') + "\x1a" "y", std::string(10000, 'x')},
    };
    for (const auto& c : cases)
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
            WriteWholeFile(Path("f"), c.bytes);
            EXPECT_EQ(ReadAll(Path("f"), piece), c.data) << testing::PrintToString(c.bytes) << piece;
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

TEST_F(TextFileWrite, ANewFileFollowsTheUmask)
{
    mode_t old = umask(077);
    WriteWholeFile(Path("new"), "x\r\n");
    umask(old);
    struct stat st {};
    stat(Path("new").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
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
    const std::string bytes = "a\r\nb\x1a" "c";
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
