// The folder that holds the program's two files, "q_data.txt" and
// "q_card.ini", and the one-window lock that goes with them.
//
// Takes: the folder of the running executable (symlinks resolved) and the
// environment's XDG_DATA_HOME and HOME.
// Hands on: the executable's own folder wherever this process may create
// files in it (a build folder, a per-user install); otherwise, as for a
// program installed system-wide, the user's data folder for q_card:
// $XDG_DATA_HOME/q_card, or ~/.local/share/q_card when XDG_DATA_HOME is
// unset, empty or relative (a relative value is invalid and ignored).
// Invariants: the current directory plays no part. A missing user data
// folder is created, its new folders with mode 0700; a failure there is not
// raised here but met, and reported, by the first use of a file in it.
// Tests: tests/platform/test_data_folder.cpp; a system-wide install run by
// a user who cannot write it: tests/desktop/test_system_install.sh.
#pragma once

#include <string>

std::string DataFolderFor(const std::string& programFolder);

// The user's data folder for q_card from the two variables' values (null
// when unset); empty when neither gives an absolute path.
std::string UserDataFolder(const char* xdgDataHome, const char* home);
