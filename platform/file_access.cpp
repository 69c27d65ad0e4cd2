#include "platform/file_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/exception.h"
#include "platform/messages.h"

namespace {

// The mode of every file the program creates: the list holds names,
// addresses and telephone numbers, which no other user is to read.
constexpr mode_t PrivateMode = 0600;

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Gives a file the program just made to the owner of its folder when that
// is someone else: a run as root in a user's folder must not leave files
// that the user can no longer replace.
void GiveToFolderOwner(int fd, const std::string& path)
{
    struct stat dir {};
    if (::stat(DirectoryOf(path).c_str(), &dir) != 0 || dir.st_uid == ::geteuid()) return;
    [[maybe_unused]] int ignored = ::fchown(fd, dir.st_uid, dir.st_gid);
}

// The most symlinks followed on the way to one path, as the kernel has it.
constexpr int MaxLinksFollowed = 40;

// The kernel's rule: a link in a sticky folder that all may write is
// followed only by its owner, or when the folder's owner owns it too.
bool MayFollow(const std::string& link, const struct stat& st)
{
    struct stat dir {};
    if (::stat(DirectoryOf(link).c_str(), &dir) != 0) return false;
    const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    return !shared || st.st_uid == ::geteuid() || st.st_uid == dir.st_uid;
}

std::vector<std::string> PartsOf(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at) parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return parts;
}

// Checks each link on the way to `path`, the links that those point to
// included; `followed` counts the links so far.
void CheckLinks(const std::string& path, int& followed)
{
    std::string at = path.starts_with('/') ? "" : ".";
    for (const std::string& part : PartsOf(path)) {
        at += "/" + part;
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) return;  // the rest does not exist yet
        if (!S_ISLNK(st.st_mode)) continue;
        if (!MayFollow(at, st)) throw EInOutError(path, "「" + at + "」" + PF_MsgPlantedLink);
        if (++followed > MaxLinksFollowed) throw EInOutError(path, ELOOP);
        char target[PATH_MAX];
        const ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
        if (n < 0) throw EInOutError(path, errno);
        const std::string to(target, static_cast<std::size_t>(n));
        CheckLinks(to.starts_with('/') ? to : DirectoryOf(at) + "/" + to, followed);
        char resolved[PATH_MAX];
        if (::realpath(at.c_str(), resolved) == nullptr) return;  // a link to nothing yet
        at = resolved;
        if (at == "/") at.clear();
    }
}

}  // namespace

void CheckLinksMayBeFollowed(const std::string& path)
{
    int followed = 0;
    CheckLinks(path, followed);
}

TFileStamp StampOf(const struct stat& st)
{
    return {
        static_cast<std::uint64_t>(st.st_dev),         static_cast<std::uint64_t>(st.st_ino),
        static_cast<std::int64_t>(st.st_size),         static_cast<std::int64_t>(st.st_mtim.tv_sec),
        static_cast<std::int64_t>(st.st_mtim.tv_nsec), static_cast<std::int64_t>(st.st_ctim.tv_sec),
        static_cast<std::int64_t>(st.st_ctim.tv_nsec)};
}

std::optional<TFileStamp> StampOfPath(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return StampOf(st);
}

std::string KindName(mode_t mode)
{
    if (S_ISDIR(mode)) return PF_MsgKindFolder;
    if (S_ISFIFO(mode)) return PF_MsgKindFifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return PF_MsgKindDevice;
    if (S_ISSOCK(mode)) return PF_MsgKindSocket;
    return PF_MsgKindSpecial;
}

void RaiseNotRegular(const std::string& path, mode_t mode, const char* action)
{
    throw EInOutError(path, PF_MsgNotRegularHead + KindName(mode) + PF_MsgNotRegular + action);
}

int OpenForReading(const std::string& path, TFileKinds kinds, struct stat& st)
{
    const bool regularOnly = kinds == TFileKinds::RegularOnly;
    const char* const action = PF_MsgNoReadNoReplace;
    // What is no regular file is not even opened: opening a device can do
    // things of its own. The descriptor is checked again below, as the path
    // may change in between.
    if (regularOnly && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        RaiseNotRegular(path, st.st_mode, action);
    // Without O_NONBLOCK a FIFO would hold open() until a writer comes; a
    // stream named on a command line is waited for as any reader does.
    const int fd =
        OpenRetrying(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | (regularOnly ? O_NONBLOCK : 0));
    if (fd < 0) throw EInOutError(path, errno);
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        throw EInOutError(path, e);
    }
    if (S_ISDIR(st.st_mode) || (regularOnly && !S_ISREG(st.st_mode))) {
        ::close(fd);
        if (!regularOnly) throw EInOutError(path, EISDIR);
        RaiseNotRegular(path, st.st_mode, action);
    }
    return fd;
}

int CreatePrivateFile(const std::string& path, int flags)
{
    const int fd = OpenRetrying(path, flags | O_CREAT | O_EXCL | O_CLOEXEC, PrivateMode);
    if (fd < 0) return -1;
    GiveToFolderOwner(fd, path);
    ::fchmod(fd, PrivateMode);  // the umask aside
    return fd;
}

void KeepOwner(int fd, const struct stat& old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid)) return;
    // Owner and group as before where the process may give them; else the
    // group alone, which an ordinary user may give among their own groups.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
}

std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
