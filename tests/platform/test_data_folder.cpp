// Where the two files live: beside the program when its folder can be
// written, else in the user's data folder by the XDG rules.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "platform/data_folder.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(DataFolder, UserDataFolderFollowsTheXdgRules)
{
    struct {
        const char* xdg;
        const char* home;
        const char* want;
    } cases[] = {
        {"/data", "/home/u", "/data/q_card"},
        {"/data/", "/home/u", "/data/q_card"},
        {nullptr, "/home/u", "/home/u/.local/share/q_card"},
        {"", "/home/u/", "/home/u/.local/share/q_card"},
        {"relative/data", "/home/u", "/home/u/.local/share/q_card"},  // invalid: ignored
        {nullptr, "/", "/.local/share/q_card"},
        {nullptr, nullptr, ""},
        {"rel", "also/relative", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserDataFolder(c.xdg, c.home), c.want)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : FName(name)
    {
        if (const char* old = getenv(name)) FOld = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { FOld ? setenv(FName, FOld->c_str(), 1) : unsetenv(FName); }

private:
    const char* FName;
    std::optional<std::string> FOld;
};

TEST(DataFolder, BesideAWritableProgramFolder)
{
    TempDir temp;
    ScopedEnv xdg("XDG_DATA_HOME", temp.File("xdg"));
    EXPECT_EQ(DataFolderFor(temp.Path().string()), temp.Path().string());
    EXPECT_FALSE(fs::exists(temp.File("xdg")));
}

TEST(DataFolder, ElsewhereTheUserDataFolderIsMade)
{
    // A program folder in which no file can be made: one that does not
    // exist stands for a system folder here (root may write anywhere).
    TempDir temp;
    ScopedEnv xdg("XDG_DATA_HOME", temp.File("xdg/deeper"));
    const std::string folder = DataFolderFor(temp.File("no/such/folder"));
    EXPECT_EQ(folder, temp.File("xdg/deeper/q_card"));
    for (const char* made : {"xdg", "xdg/deeper", "xdg/deeper/q_card"}) {
        struct stat st {};
        ASSERT_EQ(stat(temp.File(made).c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    // An existing folder is taken as it is.
    EXPECT_EQ(DataFolderFor(temp.File("no/such/folder")), folder);
}

}  // namespace
