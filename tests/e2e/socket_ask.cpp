// socket_ask PATH: connects to the local socket PATH, sends "raise\n" and
// prints what comes back within 3 seconds (nothing when the other side
// answers nothing or hangs up). Exits 0 when it could connect, 1 otherwise.
// Test-only: it asks a window's socket as a user other than its owner
// (root, who may enter any folder), which the window must not answer.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2 || std::strlen(argv[1]) >= sizeof(sockaddr_un::sun_path)) {
        std::fprintf(stderr, "usage: socket_ask PATH\n");
        return 64;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, argv[1]);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const char request[] = "raise\n";
    if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) < 0) return 0;  // hung up already
    pollfd wait{fd, POLLIN, 0};
    char answer[64];
    if (::poll(&wait, 1, 3000) == 1) {
        const ssize_t n = ::read(fd, answer, sizeof answer);
        if (n > 0) std::fwrite(answer, 1, static_cast<std::size_t>(n), stdout);
    }
    return 0;
}
