// Whether the data folder and its two files are safe to use: nobody but
// their owner can put files there, hold the lock, or turn the list into a
// link to another file that the next save would rewrite.
//
// Takes: the data folder's path and the users it may belong to (the
// process's own user; for root also the owner of the home or of the
// program it runs, whose files it already trusts).
// Hands on: a refusal (Japanese, UTF-8, saying what to fix) or the notes of
// what was put right.
// Invariants:
//  - A folder that does not exist yet passes: its first use reports it.
//  - The folder (a symlink followed) must be a folder owned by one of the
//    users; a symlink to it must belong to one of them or to root. One
//    that group or others may write is narrowed to 0700 with a note, or
//    refused when that fails. No folder above it may let others rename
//    what it holds (written by others without the sticky bit).
//  - "q_data.txt" and "q_card.ini", when symlinks, must lead, link by link,
//    only through folders of the data folder's owner that nobody else may
//    write, to a file of that owner (or none yet).
//  - Nothing but the folder's mode is ever changed.
// Tests: tests/platform/test_data_folder.cpp.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct TFolderCheck {
    std::vector<std::string> Notes;
    std::string Refusal;
};

TFolderCheck CheckDataFolder(const std::string& folder, const std::vector<uid_t>& owners);

// The refusal for `folder`'s file `name` when it is a symlink that leads
// through a place that is not `owner`'s alone; empty when it may be used.
std::string CheckLinkedFile(const std::string& folder, const char* name, uid_t owner);
