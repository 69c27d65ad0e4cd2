// TClipboardMonitor: when the clipboard monitor reads the clipboard, and how
// much of its text the caption shows.
//
// Takes: the clipboard's announcements of a change, the monitor's ticks,
// and whether the clipboard's owner answered before a read.
// Hands on: whether a tick is to read the clipboard; the clipboard text as
// the caption shows it.
// Invariants:
//  - The clipboard is read at most once per change it announces (between
//    two changes its text cannot differ from the one last read), and at the
//    first tick after the start.
//  - An owner that did not answer is asked again FirstRetryTicks ticks
//    later, then twice as long each time up to LastRetryTicks, until it
//    answers; a change announced meanwhile is read at the next tick.
//  - The caption's part is the text unchanged or its first MaxCaptionClip
//    characters and an ellipsis, never cut between the halves of a pair.
// Tests: tests/app/test_clipboard_monitor.cpp (the reads), and
// tests/app/test_form_hostile.cpp (the window's caption, reads counted).
#pragma once

#include <QString>

class TClipboardMonitor {
public:
    // Ticks before an owner that did not answer is asked again: with the
    // monitor's five ticks a second, first 2 s, doubling up to a minute, so
    // that a slow owner's text still arrives and a dead one costs the window
    // one short wait now and then.
    static constexpr int FirstRetryTicks = 10, LastRetryTicks = 300;
    // The most of a clipboard text that the caption shows. A caption is one
    // window property, which the display server refuses beyond some
    // megabytes (and the toolkit ends the program then); no title bar shows
    // more than a few hundred characters anyway.
    static constexpr qsizetype MaxCaptionClip = 1000;

    // The clipboard announced a change: the next tick reads it, also from an
    // owner that did not answer before.
    void Changed() noexcept;
    // At a tick: whether the clipboard is to be read now.
    bool ReadDue() noexcept;
    // Whether the owner answered before this tick's read.
    void Answered(bool answered) noexcept;

    static QString CaptionPart(const QString& text);

private:
    // A change that no read has taken yet; set at start, so that the first
    // tick reads what is there.
    bool FChanged = true;
    int FRetryIn = 0;    // ticks left before an unanswered owner is asked again
    int FRetryWait = 0;  // the wait last chosen, in ticks
};
