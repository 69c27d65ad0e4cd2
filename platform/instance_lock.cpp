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

// How often and how far apart a lock held without a mark is looked at
// again: a holder marks itself a few system calls after taking the lock.
constexpr int MarkLooks = 4;
constexpr useconds_t MarkLookPauseUs = 25000;

// The byte whose record lock marks a holder of `kind`.
off_t MarkByte(TLockHolder kind)
{
    return kind == TLockHolder::Window ? 1 : 2;
}

// A record lock of `type` on the mark byte of `kind`.
struct flock MarkLock(short type, TLockHolder kind)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = MarkByte(kind);
    lock.l_len = 1;
    return lock;
}

void Mark(int fd, TLockHolder kind)
{
    struct flock mark = MarkLock(F_RDLCK, kind);
    // Without the mark the holder is merely unnamed: no reason to fail.
    while (::fcntl(fd, F_OFD_SETLK, &mark) != 0 && errno == EINTR) {
    }
}

bool Marked(int fd, TLockHolder kind)
{
    struct flock probe = MarkLock(F_WRLCK, kind);
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace

TInstanceLock::~TInstanceLock()
{
    Release();
}

bool TInstanceLock::TryAcquire(const std::string& lockFile, TLockHolder as)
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
    if (as == TLockHolder::Window || as == TLockHolder::Import) Mark(fd, as);
    FFd = fd;
    return true;
}

TLockHolder TInstanceLock::HolderOf(const std::string& lockFile)
{
    // A holder marks itself right after it took the lock: one found without
    // a mark is looked at again a moment later before it counts as Other.
    for (int look = 0;; ++look) {
        const int fd = OpenExisting(lockFile, O_RDONLY);
        if (fd < 0) return TLockHolder::None;
        TLockHolder holder = TLockHolder::None;
        for (TLockHolder kind : {TLockHolder::Window, TLockHolder::Import})
            if (Marked(fd, kind)) holder = kind;
        ::close(fd);
        if (holder != TLockHolder::None) return holder;
        if (!HeldByAnother(lockFile)) return TLockHolder::None;
        if (look == MarkLooks) return TLockHolder::Other;
        ::usleep(MarkLookPauseUs);
    }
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
