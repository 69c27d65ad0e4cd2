// The clipboard monitor's read: the clipboard's text, within a time limit
// for the whole read, so that no clipboard owner holds the window longer
// (the toolkit's own read waits on the window's thread for seconds per
// request, and for every piece of a text sent in pieces).
//
// Takes: the clipboard. The window's own clipboard is read from memory
// through the toolkit, and so is every clipboard where no question of our
// own can be asked (another platform, a build without libxcb, no
// connection). On X11 the owner of a foreign CLIPBOARD selection is asked
// on a display connection of the probe's own: for its list of formats, then
// for the text in the first text format it lists (UTF8_STRING,
// text/plain;charset=utf-8, STRING, text/plain), taken in pieces where the
// owner sends it so.
// Hands on: the clipboard's foreign owner (ClipboardOwner, a question to
// the server only); whether the owner answered within OwnerAnswerMs
// (300 ms) at all, and the text: whole, or where it is longer its first
// part, of more than Enough characters (all a caption shows of it); the
// empty text when the clipboard holds none, or when the text did not come
// in time; whether an answer came late to a read that gave up on it
// (TakeLateAnswer).
// Owns: the connection and a hidden input-only window, made at the first
// read (and again when the connection broke) and kept to the end of the
// program; the transfers still under way when a read ended, which it takes
// to their end as the owner sends their pieces (dropped unread), from the
// window's event loop, so that no owner is left waiting for a requestor
// that went away.
// Invariants: the toolkit's connection and its event queue are never
// touched; one read waits at most OwnerAnswerMs in all (for the owner; the
// server answers each question at once); of a text, in one property or in
// pieces, no more than about 4 * Enough bytes are read, however long it
// is. The window's only reader of X selections (the clipboard holder,
// clipboard_holder.h, serves one in a process of its own).
// Tests: tests/e2e/run_clipboard_hostile.sh (in a real X server: an owner
// that never answers, one that also takes the clipboard again every 250 ms,
// one that answers late, ones that send their text in slow pieces or
// without end, 64 MB in one property, 50 MB of text, the probe's connection
// killed).
#pragma once

#include <QString>
#include <cstdint>

struct TClipboardText {
    bool Answered;  // false only for an owner that did not answer in time
    QString Text;
};

TClipboardText ReadClipboardText(qsizetype Enough);
// The owner of a foreign clipboard on X11 (its window); 0 for none, for
// q_card's own clipboard, and where the toolkit reads.
std::uint32_t ClipboardOwner();
// Whether an owner's answer has come, since the last call, to a read that
// had given up on it.
bool TakeLateAnswer();
