// A second user for tests that run as root: created with a name of its own
// (the test's pid in it), removed with the object. Test-only.
//
//   if (!OtherUser::CanCreate()) GTEST_SKIP() << OtherUser::SkipReason();
//   OtherUser other;
//   std::system(other.Command("flock -n FILE true").c_str());
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>

class OtherUser {
public:
    static bool CanCreate() { return ::geteuid() == 0; }
    static const char* SkipReason() { return "needs root, to create a second user"; }

    OtherUser()
    {
        static std::atomic<int> serial{0};
        FName = "qc_t" + std::to_string(::getpid()) + "_" + std::to_string(serial++);
        const std::string add =
            "useradd --system --no-create-home --user-group --shell /usr/sbin/nologin " + FName;
        // Tests that run at the same time may hold the user database's lock.
        int tries = 0;
        while (std::system(add.c_str()) != 0)
            if (++tries == 20)
                throw std::runtime_error("useradd failed for " + FName);
            else
                ::usleep(250000);
        const passwd* pw = ::getpwnam(FName.c_str());
        if (pw == nullptr) {
            Remove();
            throw std::runtime_error("no passwd entry for " + FName);
        }
        FUid = pw->pw_uid;
        FGid = pw->pw_gid;
    }
    ~OtherUser() { Remove(); }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    uid_t Uid() const noexcept { return FUid; }
    gid_t Gid() const noexcept { return FGid; }
    const std::string& Name() const noexcept { return FName; }

    // `command` (a shell command line) as this user, for std::system.
    std::string Command(const std::string& command) const
    {
        return "setpriv --reuid=" + std::to_string(FUid) + " --regid=" + std::to_string(FGid) +
               " --clear-groups -- sh -c '" + command + "'";
    }

private:
    void Remove() const
    {
        const std::string del = "userdel " + FName + " 2>/dev/null";
        [[maybe_unused]] int ignored = std::system(del.c_str());
    }
    std::string FName;
    uid_t FUid = 0;
    gid_t FGid = 0;
};
