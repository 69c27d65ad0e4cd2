#include "platform/exception.h"
#include "platform/instance_lock.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

class InstanceLock : public ::testing::Test {
protected:

    // Starts a process that takes the lock and waits; returns its pid once
    // it holds the lock.
    pid_t Holder()
    {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        if (pid == 0) {
            TInstanceLock lock;
            char ok = lock.TryAcquire(path) ? 'y' : 'n';
            (void)!write(ready[1], &ok, 1);
            pause();
            _exit(0);
        }
        char ok = 0;
        EXPECT_EQ(read(ready[0], &ok, 1), 1);
        EXPECT_EQ(ok, 'y');
        close(ready[0]);
        close(ready[1]);
        return pid;
    }
    TempDir temp;
    std::string path = temp.File(".q_card.lock");
};

TEST_F(InstanceLock, ASecondHolderIsRefusedUntilTheFirstEnds)
{
    pid_t first = Holder();
    TInstanceLock second;
    EXPECT_FALSE(second.TryAcquire(path));
    EXPECT_FALSE(second.Held());
    kill(first, SIGKILL);  // a holder that dies without cleaning up
    waitpid(first, nullptr, 0);
    EXPECT_TRUE(second.TryAcquire(path));
    EXPECT_TRUE(std::filesystem::exists(path));  // the stale file did not matter
}

TEST_F(InstanceLock, ReleaseLetsTheNextOneIn)
{
    TInstanceLock a, b;
    ASSERT_TRUE(a.TryAcquire(path));
    a.Release();
    EXPECT_TRUE(b.TryAcquire(path));
    EXPECT_THROW(TInstanceLock().TryAcquire(temp.File("missing/lock")), EInOutError);
}

}  // namespace
