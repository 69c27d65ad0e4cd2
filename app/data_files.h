// The program's files and the folder they lie in.
//
// Takes: the running executable's folder, from the application object.
// Hands on: the folder of "q_data.txt", "q_card.ini" and the one-window
// lock (single_instance.h) by the rule of platform/data_folder.h: beside the
// executable, or the user's data folder for a system-wide install; and the
// files' native paths.
// Invariants: the window, the one-window lock and the shell's import and
// export all take the folder from here, so they always meet on the same
// files.
// Tests: tests/app/test_list_command.cpp, tests/desktop/test_system_install.sh.
#pragma once

#include <QString>
#include <string>

inline constexpr char DataFileName[] = "q_data.txt";
inline constexpr char SettingsFileName[] = "q_card.ini";

// Needs the application object; makes a missing user data folder.
QString DataFolder();
std::string NativeFilePath(const QString& folder, const char* name);
