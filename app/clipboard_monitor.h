// TClipboardMonitor: when the clipboard monitor reads the clipboard, and how
// much of its text the caption shows.
//
// Takes: the clipboard's announcements of a change, the monitor's ticks,
// the clipboard's owner at a tick (as the probe names it: clipboard_probe.h),
// whether it answered a read, and the late answers to reads that gave up.
// Hands on: whether a tick is to read the clipboard; the clipboard text as
// the caption shows it.
// Invariants:
//  - The clipboard is read at most once per change it announces (between
//    two changes its text cannot differ from the one last read), and at the
//    first tick after the start.
//  - An owner that did not answer is not asked again until an answer of its
//    comes late or another owner takes the clipboard: an owner that takes
//    the clipboard again and again, announcing a change each time, costs
//    the window one read's wait, not one per take. The caption meanwhile
//    stays as that read left it (empty).
//  - The caption's part is the text unchanged or its first MaxCaptionClip
//    characters and an ellipsis, never cut between the halves of a pair.
// Tests: tests/app/test_clipboard_monitor.cpp (the reads), and
// tests/app/test_form_hostile.cpp (the window's caption, reads counted),
// tests/e2e/run_clipboard_hostile.sh (requests counted at a real owner).
#pragma once

#include <QString>
#include <cstdint>

class TClipboardMonitor {
public:
    // The clipboard's owner as the probe names it (an X11 window; 0 for none,
    // for q_card itself, or where the toolkit reads).
    using TOwner = std::uint32_t;
    // The most of a clipboard text that the caption shows. A caption is one
    // window property, which the display server refuses beyond some
    // megabytes (and the toolkit ends the program then); no title bar shows
    // more than a few hundred characters anyway.
    static constexpr qsizetype MaxCaptionClip = 1000;

    // The clipboard announced a change: the next tick reads it, unless its
    // owner is the one that did not answer.
    void Changed() noexcept;
    // An answer came late, after its read gave up: an owner that did not
    // answer is asked again at the next tick.
    void AnsweredLate() noexcept;
    // At a tick: whether the clipboard is to be read now. `owner()` names the
    // clipboard's owner; it is called only when a change waits to be read.
    template <class OwnerFn>
    bool ReadDue(OwnerFn owner)
    {
        return FChanged && ReadDueFrom(owner());
    }
    // Whether the owner answered this tick's read.
    void Answered(bool answered) noexcept;

    static QString CaptionPart(const QString& text);

private:
    bool ReadDueFrom(TOwner owner) noexcept;

    // A change that no read has taken yet; set at start, so that the first
    // tick reads what is there.
    bool FChanged = true;
    TOwner FAsked = 0;     // the owner of the last read
    bool FSilent = false;  // the owner of the last read did not answer
};
