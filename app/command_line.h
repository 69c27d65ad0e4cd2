// q_card's arguments: which command to run, or the window to open.
//
//   q_card [TOOLKIT OPTIONS]                     the window
//   q_card --import FILE|- [--cp932] [--replace] [--convert]
//          [--skip-bad [--rejects FILE]]
//   q_card --export [--cp932] [--crlf] [FILE|-]
//   q_card --help | --version
//
// Takes: the program's arguments, as main receives them.
// Hands on: a `TCommandLine`, or a `TUsageError` whose message (Japanese,
// with the usage lines) is for standard error and status 64.
// Invariants: every word is accounted for. The toolkit's own options (those
// that QGuiApplication, QApplication and the X11 platform take, with one
// dash or two, and the value that follows those that take one) are never a
// command and never a fault, so they still reach the window; `-platform`'s
// value is kept, to tell whether the window needs a display. Any other word
// that begins with a dash (but "-" alone, a file name) is an unknown option,
// and a word that is no option is a usage fault unless it is --export's
// FILE: nothing is silently ignored. "--" ends the options.
// The help text comes in Japanese or English from one table of texts
// (`HelpText`); the usage faults are always Japanese.
// Tests: tests/app/test_list_command.cpp (through the process, and
// ParseCommandLine directly for the toolkit's options).
#pragma once

#include <optional>
#include <string>

enum class TCommand { Window, Help, Version, Import, Export };

struct TCommandLine {
    TCommand Command = TCommand::Window;
    // --import's FILE, or --export's target (empty: none given); "-" is
    // standard input or output.
    std::string File;
    bool Cp932 = false, Replace = false, Crlf = false;
    // --import: lines whose characters CP932 stores as others are taken
    // converted; every line that can be taken is, the rest go to Rejects
    // (empty: beside the input).
    bool Convert = false, SkipBad = false;
    std::string Rejects;
    // The last -platform value among the toolkit's options.
    std::optional<std::string> Platform;
};

struct TUsageError {
    std::string Message;  // UTF-8, ends with a line break
};

// Raises TUsageError.
TCommandLine ParseCommandLine(int argc, const char* const* argv);

// The --help text, in Japanese or in English.
std::string HelpText(bool japanese);
