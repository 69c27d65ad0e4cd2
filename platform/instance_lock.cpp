#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/exception.h"
#include "platform/file_access.h"

namespace {

// O_NONBLOCK: a FIFO put in the lock's place does not hold open().
constexpr int OpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

int OpenExisting(const std::string& lockFile, int mode)
{
    int fd;
    do {
        fd = ::open(lockFile.c_str(), mode | OpenFlags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A descriptor of the lock file, created private when missing; read-only
// when it cannot be opened for writing.
int OpenLockFile(const std::string& lockFile)
{
    int fd = CreatePrivateFile(lockFile, O_RDWR | OpenFlags);
    if (fd >= 0) return fd;
    const int createError = errno;
    fd = OpenExisting(lockFile, O_RDWR);
    if (fd < 0) fd = OpenExisting(lockFile, O_RDONLY);
    if (fd < 0) throw EInOutError(lockFile, errno == ENOENT ? createError : errno);
    // An older lock of the user's own that others may open: no longer.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) != 0)
        ::fchmod(fd, st.st_mode & 0700);
    return fd;
}

}  // namespace

TInstanceLock::~TInstanceLock()
{
    Release();
}

bool TInstanceLock::TryAcquire(const std::string& lockFile)
{
    Release();
    const int fd = OpenLockFile(lockFile);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) return false;
        throw EInOutError(lockFile, e);
    }
    FFd = fd;
    return true;
}

bool TInstanceLock::HeldByAnother(const std::string& lockFile)
{
    const int fd = OpenExisting(lockFile, O_RDONLY);
    if (fd < 0) return false;  // no lock file (no window ever ran here), or none of ours
    int r;
    do r = ::flock(fd, LOCK_SH | LOCK_NB);
    while (r != 0 && errno == EINTR);
    const bool held = r != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void TInstanceLock::Release() noexcept
{
    if (FFd >= 0) {
        ::close(FFd);  // drops the lock
        FFd = -1;
    }
}
