#include "clipboard_keep.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <cerrno>
#include <optional>
#include <string>

#include "clipboard_holder.h"

#ifdef QCARD_HAVE_XCB
#include <xcb/xcb.h>

#include <QDateTime>
#include <cstdlib>
#endif

extern char** environ;

namespace {

// The start of the line the holder checks its X server by
// (clipboard_holder.h): a name that only this run gives an atom, and the
// atom's number, on the toolkit's own connection. The holder's DISPLAY may name another server than
// the toolkit's (given -display); empty where there is no such connection.
QByteArray ServerMark()
{
#ifdef QCARD_HAVE_XCB
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) return {};
    const QByteArray name = "Q_CARD_CLIPBOARD_" + QByteArray::number(::getpid()) + '_' +
                            QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.constData()),
        nullptr);
    if (reply == nullptr) return {};
    const QByteArray mark = name + ' ' + QByteArray::number(reply->atom);
    std::free(reply);
    return mark;
#else
    return {};
#endif
}

// Starts the holder with `socket` as its standard input and output; the
// process started, which ends at once (the holder forks), or null.
std::optional<pid_t> StartHolder(int socket)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, socket, 0);
    posix_spawn_file_actions_adddup2(&actions, socket, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, handled;
    sigemptyset(&none);
    sigemptyset(&handled);
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGPIPE}) sigaddset(&handled, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &handled);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string name = HolderName;  // argv[0]: the holder's mode (clipboard_holder.h)
    char* arguments[] = {name.data(), nullptr};
    pid_t pid = 0;
    // The running program's own file, also where it was replaced meanwhile.
    const int failed =
        posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return std::nullopt;
    return pid;
}

// Waits until `socket` is ready for `events` or the clock reaches the limit.
bool Ready(int socket, short events, const QElapsedTimer& clock)
{
    const qint64 left = HolderStartMs - clock.elapsed();
    if (left <= 0) return false;
    pollfd fd{socket, events, 0};
    return ::poll(&fd, 1, static_cast<int>(left)) > 0;
}

// Sends the text, then waits for the holder's byte or its end.
void Talk(int socket, const QByteArray& text, const QElapsedTimer& clock)
{
    qsizetype at = 0;
    while (at < text.size() && Ready(socket, POLLOUT, clock)) {
        const ssize_t sent = ::send(socket, text.constData() + at,
                                    static_cast<std::size_t>(text.size() - at), MSG_NOSIGNAL);
        if (sent < 0 && errno != EINTR && errno != EAGAIN) return;
        if (sent > 0) at += sent;
    }
    ::shutdown(socket, SHUT_WR);
    char owns = 0;  // or the end of the holder's output: it took nothing
    if (Ready(socket, POLLIN, clock)) {
        [[maybe_unused]] const ssize_t n = ::read(socket, &owns, 1);
    }
}

void HandOver(const QByteArray& text)
{
    QElapsedTimer clock;
    clock.start();
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets) != 0) return;
    // The holder's end blocks: it reads and writes as a plain program does.
    ::fcntl(sockets[1], F_SETFL, ::fcntl(sockets[1], F_GETFL) & ~O_NONBLOCK);
    const std::optional<pid_t> pid = StartHolder(sockets[1]);
    ::close(sockets[1]);
    if (pid) {
        Talk(sockets[0], text, clock);
        while (::waitpid(*pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(sockets[0]);
}

}  // namespace

void KeepClipboard()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard()) return;
    const QByteArray text = clipboard->text().toUtf8();
    if (text.isEmpty()) return;
    const QByteArray mark = ServerMark();
    // The text's length ends the line: a text cut short on its way (a
    // holder too slow to take it all in time) is no text to serve.
    if (!mark.isEmpty()) HandOver(mark + ' ' + QByteArray::number(text.size()) + '\n' + text);
}
