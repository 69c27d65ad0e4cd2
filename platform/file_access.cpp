#include "platform/file_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/exception.h"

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

}  // namespace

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
    if (S_ISDIR(mode)) return "フォルダー";
    if (S_ISFIFO(mode)) return "名前付きパイプ（FIFO）";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "デバイス";
    if (S_ISSOCK(mode)) return "ソケット";
    return "特殊なファイル";
}

void RaiseNotRegular(const std::string& path, mode_t mode, const char* action)
{
    throw EInOutError(path, "通常のファイルではありません（" + KindName(mode) + "）。" + action);
}

int OpenForReading(const std::string& path, TFileKinds kinds, struct stat& st)
{
    const bool regularOnly = kinds == TFileKinds::RegularOnly;
    const char* const action = "このファイルは読み込まず、置き換えもしません。";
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
