// The clipboard kept after the window: called once the event loop has ended
// (Esc, the session's end, a termination signal), while the application
// still lives.
//
// Takes: the application's clipboard.
// Hands on: where q_card still owns the clipboard and its text is not
// empty, on X11, the text to the clipboard holder (clipboard_holder.h),
// which it starts, with the line that names the toolkit's X server; and
// waits for at most HolderStartMs until the holder owns the clipboard or
// gave up (a clipboard manager runs: the toolkit then hands the text to it
// as the application ends; DISPLAY names another server than the toolkit
// was given with -display: the clipboard ends with q_card then).
// Invariants: nothing happens on another platform, for a clipboard that
// another program took meanwhile, or for an empty one; no failure is
// reported (the clipboard then ends with q_card, as it did before); q_card
// does not wait for the holder's end, and the holder inherits none of its
// descriptors.
// Tests: tests/e2e/run_clipboard_keep.sh.
#pragma once

inline constexpr int HolderStartMs = 5000;

void KeepClipboard();
