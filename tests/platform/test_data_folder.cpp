// Where the two files live (beside a program without the install marker
// when its folder can be written, else and always for an installed one in
// the user's data folder), the checks of that folder and of symlinked files
// in it, and the move of an earlier version's list into it.
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "other_user.h"
#include "platform/data_folder.h"
#include "platform/folder_check.h"
#include "platform/list_migration.h"
#include "run_process.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Sets (or, with no value, unsets) an environment variable for one test and
// puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : FName(name)
    {
        if (const char* old = getenv(name)) FOld = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedEnv() { FOld ? setenv(FName, FOld->c_str(), 1) : unsetenv(FName); }

private:
    const char* FName;
    std::optional<std::string> FOld;
};

struct stat StatOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

void MakeInstalled(const std::string& programFolder, const std::string& earlier = "")
{
    fs::create_directories(programFolder);
    WriteFileBytes(programFolder + "/" + InstalledMarkerName, "# marker\n" + earlier);
}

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

TEST(DataFolder, TheInstallMarkerDecides)
{
    // The program's folders are writable here (for root, any folder is):
    // only the marker sends the files to the data folder.
    TempDir temp;
    ScopedEnv xdg("XDG_DATA_HOME", temp.File("xdg"));
    const std::string build = temp.File("build/app"), installed = temp.File("prefix/lib/q_card");
    fs::create_directories(build);
    MakeInstalled(installed);
    EXPECT_FALSE(IsInstalled(build));
    EXPECT_TRUE(IsInstalled(installed));
    EXPECT_EQ(DataFolderFor(build), build);
    EXPECT_FALSE(fs::exists(temp.File("xdg")));
    EXPECT_EQ(DataFolderFor(installed), temp.File("xdg/q_card"));
    EXPECT_TRUE(fs::is_directory(temp.File("xdg/q_card")));

    // A folder named as the marker is no marker.
    fs::create_directories(build + "/" + InstalledMarkerName);
    EXPECT_FALSE(IsInstalled(build));

    // Installed, or in a folder that cannot be written, with no way to the
    // data folder: refused, never beside.
    ScopedEnv noXdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv noHome("HOME", std::nullopt);
    for (const std::string& program : {installed + "/q_card", temp.File("no/such/q_card")}) {
        const TDataFolder none = OpenDataFolder(program);
        EXPECT_NE(none.Refusal.find("HOME"), std::string::npos) << program << ": " << none.Refusal;
        EXPECT_EQ(none.Path, "") << program;
    }
}

TEST(DataFolder, ElsewhereTheUserDataFolderIsMade)
{
    // A program folder in which no file can be made: one that does not
    // exist stands for a system folder here (root may write anywhere).
    TempDir temp;
    ScopedEnv xdg("XDG_DATA_HOME", temp.File("xdg/deeper"));
    const std::string folder = DataFolderFor(temp.File("no/such/folder"));
    EXPECT_EQ(folder, temp.File("xdg/deeper/q_card"));
    for (const char* made : {"xdg", "xdg/deeper", "xdg/deeper/q_card"})
        EXPECT_EQ(StatOf(temp.File(made)).st_mode & 0777, 0700u) << made;
    // An existing folder is taken as it is.
    EXPECT_EQ(DataFolderFor(temp.File("no/such/folder")), folder);
}

TEST(DataFolder, EarlierFoldersAreTheMarkersAbsoluteOnes)
{
    TempDir temp;
    MakeInstalled(temp.Path().string(),
                  "earlier=/home/u/.local/share/q_card\n# earlier=/commented\n"
                  "earlier=relative/app\nearlier=\nearlier=/src/build/app\n");
    EXPECT_EQ(EarlierFolders(temp.Path().string()),
              (std::vector<std::string>{"/home/u/.local/share/q_card", "/src/build/app"}));
    EXPECT_TRUE(EarlierFolders(temp.File("none")).empty());
}

// ---- the checks, with the users a folder may belong to given -------------------

TEST(FolderCheck, TheFolderMustBeAnOwnersAndNobodyElsesToWrite)
{
    const uid_t me = geteuid(), stranger = me + 4242;  // one that owns nothing here
    struct Case {
        const char* Name;
        mode_t Mode;
        std::vector<uid_t> Owners;
        bool Refused;
        mode_t After;  // the folder's mode afterwards
        bool Note;
    } cases[] = {
        {"private", 0700, {me}, false, 0700, false},
        {"readable", 0755, {me}, false, 0755, false},
        {"open to all", 0777, {me}, false, 0700, true},
        {"group-writable", 0770, {me}, false, 0700, true},
        {"sticky, open to all", 01777, {me}, false, 0700, true},
        {"another user's", 0700, {stranger}, true, 0700, false},
        {"another user's, open", 0777, {stranger}, true, 0777, false},
        {"one of root's trusted", 0700, {stranger, me}, false, 0700, false},
    };
    for (const Case& c : cases) {
        TempDir temp;
        const std::string folder = temp.File("q_card");
        fs::create_directory(folder);
        ASSERT_EQ(chmod(folder.c_str(), c.Mode), 0);
        const TFolderCheck check = CheckDataFolder(folder, c.Owners);
        EXPECT_EQ(!check.Refusal.empty(), c.Refused) << c.Name << ": " << check.Refusal;
        EXPECT_EQ(StatOf(folder).st_mode & 07777, c.After) << c.Name;
        EXPECT_EQ(check.Notes.size(), c.Note ? 1u : 0u) << c.Name;
        if (c.Note) {
            EXPECT_NE(check.Notes[0].find("0700"), std::string::npos) << check.Notes[0];
        }
        if (c.Refused) {  // it says what to do
            EXPECT_NE(check.Refusal.find("chown"), std::string::npos) << check.Refusal;
        }
    }
}

TEST(FolderCheck, NobodyElseMayRenameTheFolder)
{
    // Under a folder that everybody may write, another user could put a
    // folder of their own in its place; the sticky bit (as on /tmp) stops
    // that.
    const std::vector<uid_t> me{geteuid()};
    TempDir temp;
    const std::string folder = temp.File("share/q_card");  // two levels below
    fs::create_directories(folder);
    for (const auto& [mode, refused] : {std::pair{0777, true}, {01777, false}, {0775, false}}) {
        ASSERT_EQ(chmod(temp.Path().c_str(), static_cast<mode_t>(mode)), 0);
        const std::string refusal = CheckDataFolder(folder, me).Refusal;
        EXPECT_EQ(!refusal.empty(), refused) << std::oct << mode << ": " << refusal;
        if (refused) {
            EXPECT_NE(refusal.find("chmod o-w '" + temp.Path().string() + "'"), std::string::npos)
                << refusal;
        }
    }
}

TEST(FolderCheck, ASymlinkIsJudgedByWhatItLeadsTo)
{
    const uid_t me = geteuid();
    TempDir temp;
    fs::create_directory(temp.File("mine"));
    WriteFileBytes(temp.File("plain"), "x");
    fs::create_directory_symlink(temp.File("mine"), temp.File("to-mine"));
    fs::create_symlink(temp.File("plain"), temp.File("to-file"));
    fs::create_symlink(temp.File("gone"), temp.File("dangling"));
    EXPECT_EQ(CheckDataFolder(temp.File("to-mine"), {me}).Refusal, "");
    EXPECT_NE(CheckDataFolder(temp.File("to-mine"), {me + 4242}).Refusal.find("シンボリックリンク"),
              std::string::npos);
    EXPECT_NE(CheckDataFolder(temp.File("to-file"), {me}).Refusal.find("フォルダーではありません"),
              std::string::npos);
    EXPECT_NE(CheckDataFolder(temp.File("plain"), {me}).Refusal, "");
    // Not there (yet): the first use of a file reports it.
    EXPECT_EQ(CheckDataFolder(temp.File("dangling"), {me}).Refusal, "");
    EXPECT_EQ(CheckDataFolder(temp.File("none"), {me}).Refusal, "");
}

TEST(FolderCheck, ALinkedFileMustLeadOnlyThroughTheOwnersPrivateFolders)
{
    const uid_t me = geteuid();
    TempDir temp;
    const std::string data = temp.File("data"), kept = temp.File("kept"), open = temp.File("open");
    for (const std::string& f : {data, kept, open}) fs::create_directory(f);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    WriteFileBytes(kept + "/list.txt", "x");
    WriteFileBytes(open + "/list.txt", "x");
    fs::create_symlink(open + "/list.txt", kept + "/via-open");  // a hop through the open folder
    fs::create_symlink(kept + "/via-open", kept + "/via-kept");  // ... behind a private one
    fs::create_symlink(open, kept + "/open-folder");
    struct {
        const char* Target;
        bool Refused;
    } cases[] = {
        {"kept/list.txt", false},    {"../kept/list.txt", false},  // relative to the link's folder
        {"kept/not-yet.txt", false},  // a list not written yet, in a private folder
        {"open/list.txt", true},     {"open/not-yet.txt", true},
        {"kept/via-kept", true},     {"kept/open-folder/list.txt", true},
    };
    for (const auto& c : cases) {
        const std::string link = data + "/q_data.txt";
        fs::remove(link);
        const std::string target =
            std::string(c.Target).starts_with("..") ? c.Target : temp.File(c.Target);
        fs::create_symlink(target, link);
        const std::string refusal = CheckLinkedFile(data, "q_data.txt", me);
        EXPECT_EQ(!refusal.empty(), c.Refused) << c.Target << ": " << refusal;
        if (c.Refused) {
            EXPECT_NE(refusal.find("rm '" + link + "'"), std::string::npos) << refusal;
        }
    }
    // Another owner's files, seen from that owner: nothing here is theirs.
    EXPECT_NE(CheckLinkedFile(data, "q_data.txt", me + 4242), "");
    // No link, or no file: the folder's check decides.
    EXPECT_EQ(CheckLinkedFile(data, "q_card.ini", me + 4242), "");
    fs::remove(data + "/q_data.txt");
    WriteFileBytes(data + "/q_data.txt", "x");
    EXPECT_EQ(CheckLinkedFile(data, "q_data.txt", me + 4242), "");
}

// ---- as other users (root makes them) -----------------------------------------

// Runs `body` in a child process as `user`; its result is the exit status.
int RunAs(const OtherUser& user, const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(user.Gid()) != 0 || setuid(user.Uid()) != 0)
            _exit(99);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void GiveTo(const std::string& path, const OtherUser& user)
{
    ASSERT_EQ(lchown(path.c_str(), user.Uid(), user.Gid()), 0) << path;
}

TEST(DataFolderAsRoot, FoldersMadeInAUsersHomeAreTheUsers)
{
    if (!OtherUser::CanCreate()) GTEST_SKIP() << OtherUser::SkipReason();
    const OtherUser user;
    TempDir temp;
    const std::string home = temp.File("home"), program = temp.File("prefix/lib/q_card");
    ASSERT_EQ(chmod(temp.Path().c_str(), 0755), 0);  // the user reaches the home
    fs::create_directory(home);
    GiveTo(home, user);
    MakeInstalled(program);
    ScopedEnv noXdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv atHome("HOME", home);
    const TDataFolder folder = OpenDataFolder(program + "/q_card");
    EXPECT_EQ(folder.Path, home + "/.local/share/q_card");
    EXPECT_EQ(folder.Refusal, "");  // root may use the home owner's folder
    for (const char* made : {"/.local", "/.local/share", "/.local/share/q_card"}) {
        const struct stat st = StatOf(home + made);
        EXPECT_EQ(st.st_uid, user.Uid()) << made;
        EXPECT_EQ(st.st_gid, user.Gid()) << made;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    // ... and the user can use it: a file made there as the user.
    EXPECT_EQ(RunAs(user, [&] { return ::access(folder.Path.c_str(), W_OK | X_OK) == 0 ? 0 : 1; }),
              0);

    // A home of root's own: root's folders; one that a user put there is
    // neither root's nor the home owner's, and is refused.
    const std::string rootHome = temp.File("root-home");
    fs::create_directories(rootHome + "/.local/share/q_card");
    GiveTo(rootHome + "/.local/share/q_card", user);
    ScopedEnv atRootHome("HOME", rootHome);
    EXPECT_NE(OpenDataFolder(program + "/q_card").Refusal, "");
}

// The cases that matter for an ordinary user, as a user root made: `user`
// runs an installed q_card whose data folder lies under a folder that
// everybody may write, where `intruder` came first.
class AsAUser : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OtherUser::CanCreate()) GTEST_SKIP() << OtherUser::SkipReason();
        user.emplace();
        intruder.emplace();
        ASSERT_EQ(chmod(temp.Path().c_str(), 0755), 0);  // the users reach their files
        MakeInstalled(program);
        fs::create_directory(shared);
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        fs::create_directory(theirs);
        GiveTo(theirs, *intruder);
    }
    // OpenDataFolder as the user: 0 used, 1 refused, 2 used with a note.
    int Open()
    {
        ScopedEnv xdg("XDG_DATA_HOME", shared);
        ScopedEnv home("HOME", temp.File("nohome"));
        return RunAs(*user, [&] {
            const TDataFolder f = OpenDataFolder(program + "/q_card");
            return !f.Refusal.empty() ? 1 : f.Notes.empty() ? 0 : 2;
        });
    }
    TempDir temp;
    std::optional<OtherUser> user, intruder;
    const std::string program = temp.File("lib/q_card"), shared = temp.File("shared"),
                      data = temp.File("shared/q_card"), theirs = temp.File("theirs");
};

TEST_F(AsAUser, AnotherUsersFolderOrALinkToItIsRefused)
{
    fs::create_directory(data);
    GiveTo(data, *intruder);
    EXPECT_EQ(Open(), 1) << "another user's folder";
    fs::remove(data);
    fs::create_directory_symlink(theirs, data);
    EXPECT_EQ(Open(), 1) << "a symlink to another user's folder";
    GiveTo(data, *user);
    EXPECT_EQ(Open(), 1) << "the user's own symlink to another user's folder";
}

TEST_F(AsAUser, TheUsersOwnOpenFolderIsNarrowed)
{
    fs::create_directory(data);
    ASSERT_EQ(chmod(data.c_str(), 0777), 0);
    GiveTo(data, *user);
    EXPECT_EQ(Open(), 2);
    EXPECT_EQ(StatOf(data).st_mode & 07777, 0700u);
    EXPECT_EQ(Open(), 0);  // said once
}

TEST_F(AsAUser, AListLinkedIntoAnotherUsersFolderIsRefused)
{
    fs::create_directory(data);
    GiveTo(data, *user);
    WriteFileBytes(theirs + "/list.txt", "apple\r\n");
    fs::create_symlink(theirs + "/list.txt", data + "/q_data.txt");
    GiveTo(data + "/q_data.txt", *user);
    EXPECT_EQ(Open(), 1);
    // A link into a private folder of the user's own is taken.
    const std::string own = temp.File("own");
    fs::create_directory(own);
    WriteFileBytes(own + "/list.txt", "apple\r\n");
    GiveTo(own, *user);
    GiveTo(own + "/list.txt", *user);
    fs::remove(data + "/q_data.txt");
    fs::create_symlink(own + "/list.txt", data + "/q_data.txt");
    EXPECT_EQ(Open(), 0);
}

// ---- the move of an earlier version's list ---------------------------------------

TEST(ListMigration, AnEarlierListIsMovedInAndNeverOverwritesOne)
{
    const uid_t me = geteuid();
    struct {
        const char* Name;
        std::optional<std::string> Data;  // the data folder's list before
        std::string Earlier;              // the earlier list
        bool Moved;                       // the earlier one left its place
        std::string List;                 // the data folder's list after
        bool SideFile;                    // the earlier list kept beside it
    } cases[] = {
        {"no list yet", std::nullopt, "old\r\n", true, "old\r\n", false},
        {"an empty list", "", "old\r\n", true, "old\r\n", false},
        {"a list of its own", "new\r\n", "old\r\n", true, "new\r\n", true},
        {"an empty earlier list", std::nullopt, "", false, "", false},
    };
    for (const auto& c : cases) {
        TempDir temp;
        const std::string earlier = temp.File("build/app"), data = temp.File("data");
        fs::create_directories(earlier);
        fs::create_directory(data);
        WriteFileBytes(earlier + "/q_data.txt", c.Earlier);
        if (c.Data) WriteFileBytes(data + "/q_data.txt", *c.Data);
        const auto notes = MoveEarlierLists({earlier}, data, me);
        EXPECT_EQ(notes.size(), c.Moved ? 1u : 0u) << c.Name;
        EXPECT_EQ(fs::exists(earlier + "/q_data.txt"), !c.Moved) << c.Name;
        if (c.Moved || c.Data) {
            EXPECT_EQ(ReadFileBytes(data + "/q_data.txt"), c.List) << c.Name;
        }
        std::vector<std::string> sides;
        for (const auto& e : fs::directory_iterator(data))
            if (e.path().filename().string().starts_with("q_data.earlier-"))
                sides.push_back(e.path().string());
        ASSERT_EQ(sides.size(), c.SideFile ? 1u : 0u) << c.Name;
        if (c.SideFile) {
            EXPECT_EQ(ReadFileBytes(sides[0]), c.Earlier);
            EXPECT_NE(notes[0].find(sides[0]), std::string::npos) << notes[0];  // named
        }
    }
}

TEST(ListMigration, OnlyTheOwnersListFromAnotherFolderMoves)
{
    const uid_t me = geteuid();
    TempDir temp;
    const std::string earlier = temp.File("old"), data = temp.File("data");
    fs::create_directory(earlier);
    fs::create_directory(data);
    WriteFileBytes(earlier + "/q_data.txt", "old\r\n");
    WriteFileBytes(earlier + "/q_card.ini", "[setting]\r\ntop=5\r\n");
    // Another user's list (as the owner sees it) and the data folder itself
    // named as the earlier one stay as they are.
    EXPECT_TRUE(MoveEarlierLists({earlier}, data, me + 4242).empty());
    EXPECT_TRUE(MoveEarlierLists({earlier}, earlier, me).empty());
    EXPECT_TRUE(fs::exists(earlier + "/q_data.txt"));
    // A missing earlier folder is no fault.
    EXPECT_EQ(MoveEarlierLists({temp.File("gone"), earlier}, data, me).size(), 1u);
    EXPECT_EQ(ReadFileBytes(data + "/q_data.txt"), "old\r\n");
    EXPECT_EQ(ReadFileBytes(data + "/q_card.ini"), "[setting]\r\ntop=5\r\n");  // settings too

    // Settings of the data folder's own are kept.
    WriteFileBytes(earlier + "/q_data.txt", "older\r\n");
    WriteFileBytes(earlier + "/q_card.ini", "[setting]\r\ntop=9\r\n");
    EXPECT_EQ(MoveEarlierLists({earlier}, data, me).size(), 1u);
    EXPECT_EQ(ReadFileBytes(data + "/q_card.ini"), "[setting]\r\ntop=5\r\n");
}

TEST(ListMigration, AcrossFileSystemsTheListIsCopiedWholeThenRemoved)
{
    const std::string shm = "/dev/shm";
    struct stat a {
    }, b{};
    TempDir temp;
    if (stat(shm.c_str(), &a) != 0 || stat(temp.Path().c_str(), &b) != 0 || a.st_dev == b.st_dev ||
        access(shm.c_str(), W_OK) != 0)
        GTEST_SKIP() << "needs a writable /dev/shm on another file system than " << temp.Path();
    std::string earlier = shm + "/qc_test_XXXXXX";
    ASSERT_NE(mkdtemp(earlier.data()), nullptr);
    const std::string list(200000, 'x');  // more than one read
    WriteFileBytes(earlier + "/q_data.txt", list);
    const auto notes = MoveEarlierLists({earlier}, temp.Path().string(), geteuid());
    EXPECT_EQ(notes.size(), 1u);
    EXPECT_EQ(ReadFileBytes(temp.File("q_data.txt")), list);
    EXPECT_EQ(StatOf(temp.File("q_data.txt")).st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(earlier + "/q_data.txt"));
    fs::remove_all(earlier);
}

}  // namespace
