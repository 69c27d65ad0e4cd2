#include "romaji/migemo_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "regexp/messages.h"
#include "regexp/scanner.h"
#include "romaji/messages.h"
#include "romaji/migemo_session.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The kinds of reply: an expression, a fault for people, or an expression
// larger than MaxExpansionBytes (which the engine would refuse).
enum TReplyKind : char { Answer = 0, Fault = 1, TooLarge = 2 };

// A request is a query, which the expander bounds at MaxRomajiQueryBytes.
constexpr std::uint32_t MaxRequestBytes = 1 << 16;
// libmigemo's expression for one query of the largest dictionary the
// checks accept stays under 4 MB (a one-letter query of long random words
// at the caps: 3 MB); what is larger is refused in the child, so that the
// parent never holds more.
constexpr std::uint32_t MaxExpansionBytes = std::uint32_t{4} << 20;

// ---- the wire: a 4-byte length, then the bytes -----------------------------

bool WriteAll(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool WriteMessage(int fd, const std::string& body, const char* kind = nullptr)
{
    const auto size = static_cast<std::uint32_t>(body.size());
    std::string frame;
    if (kind != nullptr) frame += *kind;
    frame.append(reinterpret_cast<const char*>(&size), sizeof size);
    return WriteAll(fd, frame.data(), frame.size()) && WriteAll(fd, body.data(), body.size());
}

// Reads n bytes by `until` (no limit when it is empty). False at the end
// of the stream, an error or the deadline (then timedOut).
bool ReadAll(int fd, char* p, std::size_t n, std::optional<Clock::time_point> until, bool& timedOut)
{
    while (n > 0) {
        if (until) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
            pollfd pfd{fd, POLLIN, 0};
            const int ready = left > 0 ? ::poll(&pfd, 1, static_cast<int>(left)) : 0;
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) timedOut = true;
            if (ready <= 0) return false;
        }
        const ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool ReadBody(int fd, std::string& body, std::uint32_t max, std::optional<Clock::time_point> until,
              bool& timedOut)
{
    std::uint32_t size = 0;
    if (!ReadAll(fd, reinterpret_cast<char*>(&size), sizeof size, until, timedOut)) return false;
    if (size > max) return false;
    body.resize(size);
    return ReadAll(fd, body.data(), size, until, timedOut);
}

// ---- the child ---------------------------------------------------------------

// Opens the dictionary and answers the parent on standard input until it
// closes its end. Whatever libmigemo does, only this process bears it.
[[noreturn]] void Serve(const char* dictionaryPath)
{
    ::close_range(3, ~0U, 0);  // nothing of the parent's but the socket
    constexpr int Parent = 0;
    std::unique_ptr<TMigemoSession> session;
    try {
        session = std::make_unique<TMigemoSession>(dictionaryPath);
    } catch (const Exception& e) {
        const char kind = Fault;
        WriteMessage(Parent, e.Message(), &kind);
        std::_Exit(0);
    }
    const char ready = Answer;
    if (!WriteMessage(Parent, {}, &ready)) std::_Exit(0);
    std::string query;
    bool timedOut = false;
    while (ReadBody(Parent, query, MaxRequestBytes, std::nullopt, timedOut)) {
        char kind = Answer;
        std::string reply;
        try {
            reply = session->Query(query);
        } catch (const Exception& e) {
            kind = Fault;
            reply = e.Message();
        } catch (const std::bad_alloc&) {
            kind = Fault;
            reply = RJ_MsgQueryFailed;
        }
        if (kind == Answer && reply.size() > MaxExpansionBytes) {
            kind = TooLarge;
            reply.clear();
        }
        if (!WriteMessage(Parent, reply, &kind)) break;
    }
    std::_Exit(0);  // no static destructors: the parent's objects are not ours
}

// Runs before main: a program started as a child serves and never gets
// there. Every program that holds an expander links this unit.
[[maybe_unused]] const bool ServedAsChild = [] {
    if (const char* path = std::getenv(TMigemoChild::ChildVariable)) Serve(path);
    return false;
}();

// ---- the parent's side ---------------------------------------------------------

// The environment of the child: ours, with the variable that makes it one.
std::vector<std::string> ChildEnvironment(const std::string& dictionaryPath)
{
    const std::string name = std::string(TMigemoChild::ChildVariable) + "=";
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        if (std::strncmp(*e, name.c_str(), name.size()) != 0) env.emplace_back(*e);
    env.push_back(name + dictionaryPath);
    return env;
}

// Starts this program again as a child over `socket` (its standard input);
// its standard output goes nowhere, its standard error stays ours. In a
// process group of its own, so that the terminal's Ctrl+C ends the parent,
// and the child with the closed socket, rather than only the child.
pid_t Spawn(const std::string& dictionaryPath, int socket)
{
    std::vector<std::string> env = ChildEnvironment(dictionaryPath);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char name[] = "q_card-migemo";
    char* argv[] = {name, nullptr};
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, socket, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    const int fault = posix_spawn(&pid, "/proc/self/exe", &files, &attr, argv, envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    if (fault != 0) throw ERomajiUnavailable(RJ_MsgNoChild + std::string(std::strerror(fault)));
    return pid;
}

}  // namespace

TMigemoChild::TMigemoChild(const std::string& DictionaryPath, const TRomajiDeadlines& Deadlines)
    : FDictionaryPath(DictionaryPath), FDeadlines(Deadlines)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw ERomajiUnavailable(RJ_MsgNoChild + std::string(std::strerror(errno)));
    FSocket = ends[0];
    try {
        FPid = Spawn(DictionaryPath, ends[1]);
    } catch (...) {
        ::close(ends[0]);
        ::close(ends[1]);
        throw;
    }
    ::close(ends[1]);
}

void TMigemoChild::AwaitOpen()
{
    if (FFault) throw *FFault;
    Exchange({}, FDeadlines.Open);
}

TMigemoChild::~TMigemoChild()
{
    {
        const std::lock_guard<std::mutex> lock(FPidLock);
        if (FPid != 0) Reap();
    }
    ::close(FSocket);
}

std::string TMigemoChild::Query(const std::string& Query)
{
    if (FFault) throw *FFault;
    return Exchange(Query, FDeadlines.Query);
}

// Sends the request (none for the opening's word) and waits for the reply.
std::string TMigemoChild::Exchange(const std::string& request, std::chrono::milliseconds deadline)
{
    if (!request.empty() && !WriteMessage(FSocket, request)) Fail(false);
    const Clock::time_point until = Clock::now() + deadline;
    bool timedOut = false;
    char kind = Fault;
    std::string body;
    if (!ReadAll(FSocket, &kind, 1, until, timedOut) ||
        !ReadBody(FSocket, body, MaxExpansionBytes, until, timedOut))
        Fail(timedOut);
    if (kind == TooLarge) throw ERegExpParser(RE_MsgTooComplex, 1);
    if (kind == Answer) return body;
    if (!request.empty()) throw ERomajiUnavailable(body);
    FFault = ERomajiUnavailable(body);  // libmigemo did not open the dictionary
    throw *FFault;
}

// The child is gone or given up: it is killed and reaped, and the reason
// raised, from now on for every query. A deadline passed is that query's
// fault (ERomajiTimedOut), the rest romaji search's.
void TMigemoChild::Fail(bool timedOut)
{
    int status = 0;
    bool killed = false;
    {
        const std::lock_guard<std::mutex> lock(FPidLock);
        killed = FKilled;
        if (FPid != 0) status = Reap();
    }
    if (killed) FFault = ERomajiUnavailable(RJ_MsgStopped);
    if (killed) throw *FFault;
    if (timedOut) {
        FFault = ERomajiTimedOut(RJ_MsgTimedOut + (RJ_MsgDictionaryIs + FDictionaryPath));
        throw ERomajiTimedOut(FFault->Message());
    }
    // A signal of its own (SIGSEGV), or the SIGKILL of Reap when the child
    // had closed its end: either way it did not answer.
    const int signal = WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL ? WTERMSIG(status) : 0;
    const std::string how =
        signal != 0 ? RJ_MsgCrashSignal + std::to_string(signal) + ")" : std::string();
    FFault = ERomajiUnavailable(RJ_MsgCrashed + how + RJ_MsgDictionaryIs + FDictionaryPath);
    throw *FFault;
}

// Under FPidLock: kills the child and waits for its end; its status.
int TMigemoChild::Reap()
{
    int status = 0;
    ::kill(FPid, SIGKILL);
    while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
    }
    FPid = 0;
    return status;
}

void TMigemoChild::Kill() noexcept
{
    const std::lock_guard<std::mutex> lock(FPidLock);
    if (FPid == 0) return;
    FKilled = true;
    ::kill(FPid, SIGKILL);
}

pid_t TMigemoChild::Pid() const
{
    const std::lock_guard<std::mutex> lock(FPidLock);
    return FPid;
}
