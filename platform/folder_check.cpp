#include "platform/folder_check.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/exception.h"
#include "platform/file_access.h"
#include "platform/messages.h"

namespace {

// The user's name for messages, or the number when it has none.
std::string UserName(uid_t uid)
{
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
        return found->pw_name;
    return std::to_string(uid);
}

std::string Quoted(const std::string& path)
{
    return "「" + path + "」";
}

bool OthersMayWrite(const struct stat& st)
{
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::string ModeText(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string ShellQuoted(const std::string& path)
{
    std::string out = "'";
    for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string RealPath(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string out = real;
    std::free(real);
    return out;
}

// Why the folder `dir` is not `owner`'s alone; empty when it is, or when it
// cannot be looked at (the file's first use then reports).
std::string ForeignPlace(const std::string& dir, uid_t owner)
{
    const std::string real = RealPath(dir);
    struct stat st {};
    if (real.empty() || ::stat(real.c_str(), &st) != 0) return {};
    if (st.st_uid != owner)
        return Quoted(real) + PF_MsgOwnedBy + UserName(st.st_uid) + PF_MsgOwnedByTail;
    if (OthersMayWrite(st)) return Quoted(real) + PF_MsgOthersWrite;
    return {};
}

std::string LinkRefusal(const std::string& link, const std::string& why)
{
    return Quoted(link) + PF_MsgLinkRefusalHead + why + PF_MsgLinkRefusalRm + ShellQuoted(link) +
           PF_MsgLinkRefusalTail;
}

// A folder above `folder` (symlinks resolved) in which anyone may rename
// what it holds, and so swap the data folder or a folder on the way to it:
// writable by others, without the sticky bit. Empty when there is none.
std::string OpenAncestor(const std::string& folder)
{
    std::string above = RealPath(folder);
    while (above.size() > 1) {
        above = DirectoryOf(above);
        struct stat st {};
        if (::stat(above.c_str(), &st) == 0 && (st.st_mode & S_IWOTH) != 0 &&
            (st.st_mode & S_ISVTX) == 0)
            return above;
    }
    return {};
}

// Takes write access from the group and others, or refuses the folder.
void Narrow(const std::string& folder, const std::string& name, mode_t mode, TFolderCheck& out)
{
    const std::string was = PF_MsgWritableHead + ModeText(mode) + PF_MsgCloseParen;
    if (::chmod(folder.c_str(), 0700) == 0)
        out.Notes.push_back(name + was + PF_MsgNarrowed);
    else
        out.Refusal = name + was + PF_MsgNotNarrowedHead + EInOutError(folder, errno).Message() +
                      PF_MsgNotNarrowed + ShellQuoted(folder) + PF_MsgNotNarrowedTail + PF_MsgAgain;
}

}  // namespace

TFolderCheck CheckDataFolder(const std::string& folder, const std::vector<uid_t>& owners)
{
    TFolderCheck out;
    struct stat link {};
    struct stat st {};
    if (::lstat(folder.c_str(), &link) != 0 || ::stat(folder.c_str(), &st) != 0) return out;
    const auto among = [&](uid_t uid) {
        return std::find(owners.begin(), owners.end(), uid) != owners.end();
    };
    const bool symlink = S_ISLNK(link.st_mode);
    const std::string name =
        PF_MsgDataFolder + Quoted(folder) +
        (symlink ? PF_MsgFolderLinkHead + Quoted(RealPath(folder)) + PF_MsgCloseParen
                 : std::string());
    if (symlink && link.st_uid != 0 && !among(link.st_uid))
        out.Refusal = PF_MsgDataFolder + Quoted(folder) + PF_MsgUserHead + UserName(link.st_uid) +
                      PF_MsgForeignLink + ShellQuoted(folder) + PF_MsgCloseParen + PF_MsgAgain;
    else if (!S_ISDIR(st.st_mode))
        out.Refusal =
            name + PF_MsgNotFolderHead + KindName(st.st_mode) + PF_MsgNotFolder + PF_MsgAgain;
    else if (!among(st.st_uid))
        out.Refusal = name + PF_MsgUserHead + UserName(st.st_uid) + PF_MsgForeignFolder +
                      UserName(::geteuid()) + ": " + ShellQuoted(RealPath(folder)) +
                      PF_MsgCloseParen + PF_MsgAgain;
    else if (const std::string above = OpenAncestor(folder); !above.empty())
        out.Refusal = name + PF_MsgOpenAncestorHead + Quoted(above) + PF_MsgOpenAncestor +
                      ShellQuoted(above) + PF_MsgOpenAncestorTail + PF_MsgAgain;
    else if (OthersMayWrite(st))
        Narrow(folder, name, st.st_mode, out);
    return out;
}

std::string CheckLinkedFile(const std::string& folder, const char* name, uid_t owner)
{
    const std::string first = folder + "/" + name;
    std::string path = first;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        const bool exists = ::lstat(path.c_str(), &st) == 0;
        if (hop == 0 && (!exists || !S_ISLNK(st.st_mode)))
            return {};  // no link: the folder decides
        if (hop > 0) {
            const std::string why = ForeignPlace(DirectoryOf(path), owner);
            if (!why.empty()) return LinkRefusal(first, why);
            if (!exists) return {};  // a list not written yet
            if (!S_ISLNK(st.st_mode) && st.st_uid == owner) return {};
            if (!S_ISLNK(st.st_mode))
                return LinkRefusal(
                    first, Quoted(path) + PF_MsgOwnedBy + UserName(st.st_uid) + PF_MsgOwnedByTail);
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0) return {};  // gone in between: its first use reports
        const std::string next(target, static_cast<std::size_t>(n));
        path = next[0] == '/' ? next : DirectoryOf(path) + "/" + next;
    }
    return {};  // a loop: the first use reports it
}
