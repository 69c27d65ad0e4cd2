#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "other_user.h"
#include "platform/exception.h"
#include "platform/instance_lock.h"
#include "platform/text_file.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

class InstanceLock : public ::testing::Test {
protected:
    // Starts a process that takes the lock on `lockFile` as `as` and waits;
    // returns its pid once it holds the lock. `Other`: a bare flock(), as a
    // program that does not say what it is holds it.
    static pid_t Holder(const std::string& lockFile, TLockHolder as = TLockHolder::Window)
    {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        if (pid == 0) {
            TInstanceLock lock;
            char ok = 'e';  // a fault must not run the rest of the tests in here
            try {
                if (as == TLockHolder::Other) {
                    const int fd = open(lockFile.c_str(), O_RDONLY | O_CREAT, 0600);
                    ok = flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
                } else {
                    ok = lock.TryAcquire(lockFile, as) ? 'y' : 'n';
                }
            } catch (...) {
            }
            (void)!write(ready[1], &ok, 1);
            if (ok == 'y') pause();
            _exit(0);
        }
        char ok = 0;
        EXPECT_EQ(read(ready[0], &ok, 1), 1);
        EXPECT_EQ(ok, 'y');
        close(ready[0]);
        close(ready[1]);
        return pid;
    }
    static void End(pid_t holder)
    {
        kill(holder, SIGKILL);  // a holder that dies without cleaning up
        waitpid(holder, nullptr, 0);
    }
    static mode_t ModeOf(const std::string& path)
    {
        struct stat st {};
        EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }
    TempDir temp;
    std::string path = temp.File(".q_card.lock");
};

TEST_F(InstanceLock, ASecondHolderIsRefusedUntilTheFirstEnds)
{
    pid_t first = Holder(path);
    TInstanceLock second;
    EXPECT_FALSE(second.TryAcquire(path));
    EXPECT_FALSE(second.Held());
    End(first);
    EXPECT_TRUE(second.TryAcquire(path));
    EXPECT_TRUE(fs::exists(path));  // the stale file did not matter
}

TEST_F(InstanceLock, HeldByAnotherLooksWithoutTaking)
{
    EXPECT_FALSE(TInstanceLock::HeldByAnother(path));  // no lock file yet
    EXPECT_FALSE(std::filesystem::exists(path));       // and none made by looking
    const pid_t holder = Holder(path);
    EXPECT_TRUE(TInstanceLock::HeldByAnother(path));
    End(holder);
    EXPECT_FALSE(TInstanceLock::HeldByAnother(path));
    TInstanceLock next;  // looking left the lock free
    EXPECT_TRUE(next.TryAcquire(path));
}

// The holder is told by its mark, without taking anything; a holder that
// marks nothing is Other, and a lock that is free again has no holder.
TEST_F(InstanceLock, HolderOfSaysWhatHoldsIt)
{
    EXPECT_EQ(TInstanceLock::HolderOf(path), TLockHolder::None);  // no lock file
    for (TLockHolder kind : {TLockHolder::Window, TLockHolder::Import, TLockHolder::Other}) {
        const pid_t holder = Holder(path, kind);
        EXPECT_EQ(TInstanceLock::HolderOf(path), kind) << static_cast<int>(kind);
        EXPECT_FALSE(TInstanceLock().TryAcquire(path, TLockHolder::Import));
        End(holder);
        EXPECT_EQ(TInstanceLock::HolderOf(path), TLockHolder::None) << static_cast<int>(kind);
    }
    TInstanceLock own;  // looking left the lock free
    ASSERT_TRUE(own.TryAcquire(path, TLockHolder::Import));
    own.Release();
    EXPECT_EQ(TInstanceLock::HolderOf(path), TLockHolder::None);  // the mark went with it
}

TEST_F(InstanceLock, ReleaseLetsTheNextOneIn)
{
    TInstanceLock a, b;
    ASSERT_TRUE(a.TryAcquire(path));
    a.Release();
    EXPECT_TRUE(b.TryAcquire(path));
    EXPECT_THROW(TInstanceLock().TryAcquire(temp.File("missing/lock")), EInOutError);
}

// A lock file that cannot be opened for writing is locked all the same, so
// two windows never open on one list. Root opens any file for writing: as
// root, this test runs itself as a user made for it.
TEST_F(InstanceLock, ALockFileThatCannotBeWrittenStillLocks)
{
    if (geteuid() == 0) {
        const OtherUser user;
        const TempDir bin;
        chmod(bin.Path().c_str(), 0755);
        const std::string self = bin.File("test_instance_lock");
        fs::copy_file("/proc/self/exe", self);
        const std::string filter =
            " --gtest_filter=InstanceLock.ALockFileThatCannotBeWrittenStillLocks";
        EXPECT_EQ(std::system(user.Command(self + filter + " >/dev/null").c_str()), 0)
            << "as " << user.Name();
        return;
    }
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"mode 0444",
         [](const std::string& p) {
             WriteWholeFile(p, "");
             chmod(p.c_str(), 0444);
         }},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }},
    };
    for (const auto& c : cases) {
        const std::string lock = temp.File(c.what);
        c.make(lock);
        const pid_t first = Holder(lock);
        TInstanceLock second;
        EXPECT_FALSE(second.TryAcquire(lock)) << c.what;
        End(first);
        EXPECT_TRUE(second.TryAcquire(lock)) << c.what;
    }
}

// A new lock file is the owner's alone, and an old one readable by all is
// made so: no other user can open it, so none can hold a lock on it that
// keeps the owner's q_card from starting.
TEST_F(InstanceLock, AnotherUserCannotHoldTheLock)
{
    const std::string old = temp.File("old");
    WriteWholeFile(old, "");
    chmod(old.c_str(), 0644);
    const mode_t umaskWas = umask(0);
    for (const std::string& lock : {path, old}) {
        TInstanceLock mine;
        ASSERT_TRUE(mine.TryAcquire(lock));
        EXPECT_EQ(ModeOf(lock), 0600u) << lock;
    }
    umask(umaskWas);
    if (!OtherUser::CanCreate()) GTEST_SKIP() << OtherUser::SkipReason();
    const OtherUser other;
    chmod(temp.Path().c_str(), 0755);
    for (const std::string& lock : {path, old})
        EXPECT_NE(std::system(other.Command("flock -s -n " + lock + " true 2>/dev/null").c_str()),
                  0)
            << lock;
}

// A symlink in the lock's place is neither followed nor made private: as
// root it could name any file of the system.
TEST_F(InstanceLock, ASymlinkIsNotFollowed)
{
    const std::string target = temp.File("target");
    WriteWholeFile(target, "");
    chmod(target.c_str(), 0644);
    fs::create_symlink(target, path);
    EXPECT_THROW(TInstanceLock().TryAcquire(path), EInOutError);
    EXPECT_EQ(ModeOf(target), 0644u);
}

}  // namespace
