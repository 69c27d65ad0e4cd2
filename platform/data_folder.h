// The folder that holds the program's two files, "q_data.txt" and
// "q_card.ini", and the one-window lock that goes with them.
//
// Takes: the running executable's real path (symlinks resolved), whether
// the install step put its marker beside it, and the environment's
// XDG_DATA_HOME and HOME.
// Hands on: for an installed program (the marker "q_card.installed" beside
// the executable), always the user's data folder for q_card,
// $XDG_DATA_HOME/q_card, or ~/.local/share/q_card when XDG_DATA_HOME is
// unset, empty or relative (a relative value is invalid and ignored); root
// too, never the command folder. For a program without the marker (a build
// folder, a copy the user made) the executable's own folder wherever this
// process may create files in it, else the user's data folder as above.
// Neither HOME nor XDG_DATA_HOME absolute where the data folder is needed:
// no folder, and a refusal that says so.
// With the folder, the notes to show once (a folder narrowed, a list of an
// earlier version moved in) or the reason it is refused (folder_check.h).
// Invariants: the current directory plays no part. A missing user data
// folder is created, its new folders with mode 0700, each given to the
// owner of the folder above it when that is someone else (root in a user's
// home), as new files are (file_access.h); a failure to create is not
// raised here but met, and reported, by the first use of a file in it.
// An earlier version's list is moved only into a folder that passed the
// checks (list_migration.h).
// Tests: tests/platform/test_data_folder.cpp; the installs:
// tests/desktop/test_install.sh, tests/desktop/test_system_install.sh.
#pragma once

#include <string>
#include <vector>

// The file the install step puts beside the installed executable.
inline constexpr char InstalledMarkerName[] = "q_card.installed";

struct TDataFolder {
    std::string Path;
    std::vector<std::string> Notes;  // in Japanese, UTF-8; said once
    std::string Refusal;             // not empty: no file in Path is to be used
};

// Chooses, makes and checks the data folder of the executable at
// `programFile`, and moves an earlier version's list into it.
TDataFolder OpenDataFolder(const std::string& programFile);

// The folder alone by the rule above, made when missing, without the checks
// (empty when there is none).
std::string DataFolderFor(const std::string& programFolder);

// Whether the install step's marker lies in `programFolder`.
bool IsInstalled(const std::string& programFolder);

// The folders that the marker names as an earlier version's (its
// "earlier=" lines with an absolute path).
std::vector<std::string> EarlierFolders(const std::string& programFolder);

// The user's data folder for q_card from the two variables' values (null
// when unset); empty when neither gives an absolute path.
std::string UserDataFolder(const char* xdgDataHome, const char* home);
