/*
 * Makes descriptors 0 to 2 usable at startup and drains descriptor 0 into one string, through bare
 * system calls with no stdio buffering.
 */
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/exception.h"
#include "platform/messages.h"

void ReopenClosedStandardStreams() noexcept
{
    // In order: open() takes the lowest free number, which is `fd` once
    // the ones below it are open.
    for (int fd = 0; fd <= 2; ++fd) {
        // F_GETFD only queries, so an open descriptor stays as it was; EBADF alone marks a closed
        // one.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", O_RDONLY);
        // Differs when a lower number stayed closed because its own open failed: for fd 1, open
        // may return 0.
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

std::string ReadStandardInput(std::uint64_t limit)
{
    std::string out;
    char buf[65536];
    while (true) {
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EInOutError(StandardInputName, errno);
        if (n == 0) return out;
        // Checked before appending, so `out` never outgrows the limit: with limit 10, ten bytes
        // pass and an eleventh raises.
        if (out.size() + static_cast<std::size_t>(n) > limit)
            throw EInOutError(StandardInputName, PF_MsgInputTooLargeHead + std::to_string(limit) +
                                                     PF_MsgInputTooLarge);
        out.append(buf, static_cast<std::size_t>(n));
    }
}
