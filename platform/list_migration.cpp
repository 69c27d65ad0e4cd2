#include "platform/list_migration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/exception.h"
#include "platform/file_access.h"
#include "platform/messages.h"

namespace {

constexpr char ListName[] = "q_data.txt";
constexpr char SettingsName[] = "q_card.ini";

std::string Quoted(const std::string& path)
{
    return "「" + path + "」";
}

bool SameFolder(const std::string& a, const std::string& b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// A name beside the data file that nothing has yet.
std::string EarlierName(const std::string& folder)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = folder + "/q_data.earlier-" + stamp;
    std::string name = base + ".txt";
    struct stat st {};
    for (int n = 2; ::lstat(name.c_str(), &st) == 0; ++n)
        name = base + "-" + std::to_string(n) + ".txt";
    return name;
}

bool WriteAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<std::size_t>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

// Copies `from` into the new file `to`, flushed to disk; 0 or the errno of
// the failure, after which `to` is gone again.
int CopyWhole(const std::string& from, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) return errno;
    const int out = CreatePrivateFile(to, O_WRONLY);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    int error = 0;
    for (char buffer[65536];;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (n > 0 && !WriteAll(out, buffer, n))) error = errno ? errno : EIO;
        if (n <= 0 || error) break;
    }
    if (!error && ::fsync(out) != 0) error = errno;
    if (::close(out) != 0 && !error) error = errno;
    ::close(in);
    if (error) ::unlink(to.c_str());
    return error;
}

// Moves `from` to `to`, where nothing is: renamed in one step on one file
// system, else copied whole and then removed. 0 or the errno of the failure.
int MoveFile(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EXDEV && errno != EINVAL) return errno;  // EINVAL: no RENAME_NOREPLACE there
    if (const int e = CopyWhole(from, to); e != 0) return e;
    ::unlink(from.c_str());
    return 0;
}

bool OwnRegular(const std::string& path, uid_t owner, bool nonEmpty)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == owner &&
           (!nonEmpty || st.st_size > 0);
}

// Whether the data folder's list may be taken by a moved one: none, or an
// empty file (removed here).
bool ListFree(const std::string& list)
{
    struct stat st {};
    if (::lstat(list.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) && st.st_size == 0 && ::unlink(list.c_str()) == 0;
}

struct TMoved {
    bool Done;
    std::string Note;
};

TMoved MoveList(const std::string& from, const std::string& folder)
{
    const std::string list = folder + "/" + ListName;
    const bool free = ListFree(list);
    const std::string to = free ? list : EarlierName(folder);
    if (const int e = MoveFile(from, to); e != 0)
        return {false, PF_MsgEarlierList + Quoted(from) + PF_MsgIntoFolder + Quoted(folder) +
                           PF_MsgNotMovedHead + EInOutError(to, e).Message() + PF_MsgNotMoved};
    if (free)
        return {true,
                PF_MsgEarlierList + Quoted(from) + PF_MsgIntoFolder + Quoted(folder) + PF_MsgMoved};
    return {true, PF_MsgBothKeptHead + Quoted(from) + PF_MsgBothKeptAs + Quoted(to) +
                      PF_MsgBothKept + to + PF_MsgBothKeptTail};
}

}  // namespace

std::vector<std::string> MoveEarlierLists(const std::vector<std::string>& earlier,
                                          const std::string& folder, uid_t owner)
{
    std::vector<std::string> notes;
    for (const std::string& place : earlier) {
        const std::string from = place + "/" + ListName;
        if (SameFolder(place, folder) || !OwnRegular(from, owner, true)) continue;
        TMoved moved = MoveList(from, folder);
        notes.push_back(std::move(moved.Note));
        const std::string settings = place + "/" + SettingsName;
        if (moved.Done && OwnRegular(settings, owner, false))
            MoveFile(settings, folder + "/" + SettingsName);  // kept where it is when taken
    }
    return notes;
}
