// The program's files and the folder they lie in.
//
// Takes: the running executable's path, from the application object.
// Hands on: the folder of "q_data.txt", "q_card.ini" and the one-window
// lock (single_instance.h) by the rule of platform/data_folder.h: the
// user's data folder for an installed program, beside the executable for a
// build folder or a copy; with the checks' and the migration's notes, or
// the reason the folder is refused; and the files' native paths.
// Invariants: the window, the one-window lock and the shell's import and
// export all take the folder from here, so they always meet on the same
// files. Nothing is read or written in a refused folder.
// Tests: tests/app/test_list_command.cpp, tests/desktop/test_install.sh,
// tests/desktop/test_system_install.sh.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

inline constexpr char DataFileName[] = "q_data.txt";
inline constexpr char SettingsFileName[] = "q_card.ini";

struct TDataPlace {
    QString Folder;
    QStringList Notes;  // to show once
    QString Refusal;    // not empty: the folder is not to be used
};

// Needs the application object; makes a missing user data folder, checks
// it and moves an earlier version's list into it.
TDataPlace OpenDataPlace();
// For the window: writes the notes or the refusal to standard error and
// shows them in a message box; false when the window is not to open.
bool AnnounceDataPlace(const TDataPlace& place);

// The folder alone, made when missing, without the checks.
QString DataFolder();
std::string NativeFilePath(const QString& folder, const char* name);
