// q_card's commands for the shell: the list in from a text file and out to
// one.
//
//   q_card --import FILE|- [--cp932] [--replace]
//   q_card --export [--cp932] [--crlf] [FILE | -]
//   q_card --help | --version
//
// Takes: the program's arguments, parsed by command_line.h. A command runs
// only when one of its options is among them; a fault in the arguments
// ends with the usage lines and 64; otherwise (no words but the toolkit's
// own options) the window opens. "-" is standard input for --import (read
// up to the same bound as a file) and standard output for --export.
// Hands on: the exit status, as sysexits names them: 0 done, 64 bad usage,
// 65 lines that cannot be carried across (listed on standard error), 66 a
// file that cannot be read, 73 a file that cannot be written (or may not:
// q_card's own files, a symlink another user may have planted), 75 the list
// is held by a window, another import or another program (import only; the
// message says which), 70 an internal fault. Messages are in
// Japanese, on standard error; an import's and a file export's summary on
// standard output.
// Invariants: an import reads its input whole first, then holds the
// folder's one-window lock (marked as an import's) from reading the list to
// writing it, and writes through the list's safe replace, so it changes
// nothing unless all of it succeeds, never meets a window's save, and a
// stalled input keeps nobody out. An export only reads the data file as it
// stands and never takes the lock, so it works beside a running window
// (whose unsaved changes it cannot see, and says so) or import (and says
// that). An export never writes over the files q_card keeps beside the list
// (the list, the lock, the settings, the saves' temporary and side files)
// and follows a symlink only where the kernel's protected-symlinks rule
// would. No display is needed: the commands run on a
// QCoreApplication. The format work is entries/list_transfer.h's.
// Tests: tests/app/test_list_command.cpp.
#pragma once

#include <optional>

// The command's exit status, or nothing when the window is to open.
std::optional<int> RunListCommand(int& argc, char** argv);
