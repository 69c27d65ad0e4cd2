// How the program opens and creates its files.
//
// Takes: paths of the data file, the settings file, the lock file and their
// temporary files.
// Hands on: open descriptors and what they are (`TFileStamp`).
// Invariants:
//  - `OpenForReading` never blocks in open(): a FIFO without a writer is
//    refused (regular files only) or opened as a stream. With
//    `TFileKinds::RegularOnly` it hands on only a descriptor that fstat
//    shows to be a regular file, symlinks resolved; nothing else is read.
//  - A file the program creates is private (mode 0600, whatever the umask)
//    and, when the process is not the owner of the folder it lies in (root
//    in a user's folder), it is given to the folder's owner and group.
//  - Two stamps of one path are equal only when it is the same file (device
//    and inode) with the same size, modification time and change time (the
//    change time moves with every write and every touch, and no program can
//    set it back).
//  - `CheckLinksMayBeFollowed` lets a write through a symlink only where
//    the kernel's rule for symlinks in sticky world-writable folders
//    (protected symlinks) would: the link is the user's, or its folder's
//    owner's, or its folder is not both sticky and writable by all. It
//    holds whether or not the kernel enforces the rule, and for root too.
// A fault raises EInOutError naming the file (CreatePrivateFile alone
// reports through errno, for callers that try again under another name).
// Tests: tests/platform/test_text_file.cpp, test_instance_lock.cpp.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

// Which file a path names and whether it was written since.
struct TFileStamp {
    std::uint64_t Device = 0, Inode = 0;
    std::int64_t Size = 0, ModifiedSec = 0, ModifiedNsec = 0, ChangedSec = 0, ChangedNsec = 0;
    bool operator==(const TFileStamp&) const = default;
};
TFileStamp StampOf(const struct stat& st);
// The stamp of the file at `path` (symlinks followed); none when it is missing.
std::optional<TFileStamp> StampOfPath(const std::string& path);

enum class TFileKinds {
    RegularOnly,      // the program's own files
    AnyButDirectory,  // also pipes and devices: a file named on a command line
};

// Opens `path` for reading and fills `st` with what the descriptor shows.
// Raises EInOutError when it cannot be opened or is not of an accepted kind.
int OpenForReading(const std::string& path, TFileKinds kinds, struct stat& st);

// The Japanese name of a file's kind ("名前付きパイプ（FIFO）", ...), for
// messages about a file that is no regular one.
std::string KindName(mode_t mode);
// Raises the error for `path`, which is not a regular file; `action` says
// what is not done with it ("このファイルを置き換えません。").
[[noreturn]] void RaiseNotRegular(const std::string& path, mode_t mode, const char* action);

// Creates `path` (it must not exist) with mode 0600 and opens it with
// `flags` (O_CREAT | O_EXCL | O_CLOEXEC are added). Returns -1 and leaves
// errno as open() set it when it cannot be created; the folder's owner is
// given the new file as far as the process may.
int CreatePrivateFile(const std::string& path, int flags);

// Gives the file open on `fd` the owner and group that `old` had, as far as
// the process may (a root process may; an ordinary one keeps its own).
void KeepOwner(int fd, const struct stat& old);

// Raises EInOutError when following the symlinks on the way to `path` (its
// folders' and its own) is what a planted link would make of it: a link in
// a sticky folder that all may write, owned neither by this user nor by the
// folder's owner. A path that does not exist (yet) is checked as far as it
// does.
void CheckLinksMayBeFollowed(const std::string& path);

// The folder part of a path, "." when it has none.
std::string DirectoryOf(const std::string& path);
// The last part of a path.
std::string BaseNameOf(const std::string& path);
