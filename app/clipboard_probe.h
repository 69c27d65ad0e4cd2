// The clipboard probe: whether the clipboard can be read now without a long
// wait for its owner, which the toolkit's read would spend on the window's
// thread (seconds on X11: three requests of five seconds each).
//
// Takes: the clipboard's owner: on X11, the owner of the CLIPBOARD selection
// is asked for its list of formats (a reply of a few bytes, never sent in
// pieces) on a display connection of the probe's own.
// Hands on: true when the clipboard may be read: the window's own clipboard
// (read from memory), an owner that answered within OwnerAnswerMs (300 ms), no owner,
// or no question that can be asked (another platform, a build without
// libxcb, no connection); false only for an owner that did not answer.
// Owns: the connection and a hidden input-only window, made at the first
// question and kept to the end of the program.
// Invariants: the toolkit's connection and its event queue are never
// touched; one question waits at most OwnerAnswerMs. The only user of libxcb
// in the program.
// Tests: tests/e2e/run_clipboard_hostile.sh (an owner that never answers, in
// a real X server).
#pragma once

bool ClipboardOwnerAnswers();
