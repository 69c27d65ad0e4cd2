#include "platform/instance_lock.h"

#include "platform/exception.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

TInstanceLock::~TInstanceLock() { Release(); }

bool TInstanceLock::TryAcquire(const std::string& lockFile)
{
    Release();
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw EInOutError(lockFile, errno);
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

void TInstanceLock::Release() noexcept
{
    if (FFd >= 0) {
        ::close(FFd);  // drops the lock
        FFd = -1;
    }
}
