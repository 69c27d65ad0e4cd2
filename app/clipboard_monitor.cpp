#include "clipboard_monitor.h"

void TClipboardMonitor::Changed() noexcept
{
    FChanged = true;
}

void TClipboardMonitor::AnsweredLate() noexcept
{
    if (!FSilent) return;  // the last read was answered: nothing new to read
    FChanged = true;
    FSilent = false;
}

// A read is not cheap. Reading another program's clipboard is a round trip
// to that program, which the window waits for: an owner that never answers,
// or sends its text slowly, holds the window for the read's whole time
// limit (clipboard_probe.h). Read at every tick, such an owner would keep
// the window from answering keys for good; read once per change, it costs
// one wait when that clipboard arrives, and asked no more until it shows
// that it answers, one wait however often it takes the clipboard again.
bool TClipboardMonitor::ReadDueFrom(TOwner owner) noexcept
{
    if (FSilent && owner == FAsked) {
        FChanged = false;  // the silent owner took the clipboard again
        return false;
    }
    FAsked = owner;
    return true;
}

void TClipboardMonitor::Answered(bool answered) noexcept
{
    FChanged = false;
    FSilent = !answered;
}

QString TClipboardMonitor::CaptionPart(const QString& text)
{
    if (text.size() <= MaxCaptionClip) return text;
    const qsizetype cut =
        text[MaxCaptionClip - 1].isHighSurrogate() ? MaxCaptionClip - 1 : MaxCaptionClip;
    return text.left(cut) + QChar(0x2026);
}
