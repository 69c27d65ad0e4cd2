// The clipboard holder: a small process of q_card's own that keeps serving,
// on X11, the text q_card left on the clipboard when its window closed, for
// the programs that paste it later ("find, close, paste elsewhere").
//
// It is q_card's own executable started again with HolderName as its
// argv[0] and no arguments: no option of the shell's reaches it, and no
// option of the shell's can start it (the option parser never sees this
// mode).
//
// Takes: on its standard input a line "NAME NUMBER LENGTH", an atom's name,
// the number q_card's own display connection got for it and the text's
// length in bytes, then the text as UTF-8, to the end of the input (a text
// of another length, cut short on its way, is not taken); DISPLAY from its
// environment.
// Hands on: one byte on its standard output once it owns the CLIPBOARD
// selection (the input ended before that: the text was not taken on); then
// the text to every program that asks for it as UTF8_STRING,
// text/plain;charset=utf-8, or, where each of its characters is one of
// Latin-1, STRING; the list of those formats (TARGETS) and the time it took
// the selection (TIMESTAMP).
// Invariants:
//  - It takes nothing where a clipboard manager runs (an owner of the
//    CLIPBOARD_MANAGER selection): the toolkit hands the text to the
//    manager as q_card ends; nor from another X server than q_card's (one
//    where the atom is not there under that number: DISPLAY named another
//    server than the one q_card was given).
//  - It holds no file or descriptor of q_card's: it is started with only
//    its standard input and output (one socket to q_card) and /dev/null as
//    its error output, in a session of its own, in the root folder, and
//    reopens its input and output on /dev/null once it owns the selection;
//    so a shell pipeline or a test reading q_card's output ends with q_card.
//  - It is nobody's child: it forks at once and its first process ends.
//  - It ends when another program takes the clipboard, when the display
//    connection breaks (the session ended), at a termination signal, and
//    at the latest MostHoldHours after it started.
// Tests: tests/e2e/run_clipboard_keep.sh (Enter, Esc or a termination
// signal, another client pasting; a later copy ending the holder; its
// descriptors; no holder for a clipboard that q_card no longer owns, or
// where a manager runs).
#pragma once

#include <optional>

inline constexpr const char* HolderName = "q_card-clipboard";
inline constexpr int MostHoldHours = 24;

// The holder's run and its exit status when argv asks for the holder; null
// otherwise (the program goes on as usual).
std::optional<int> RunClipboardHolder(int argc, char* argv[]);
