#include "clipboard_monitor.h"

#include <algorithm>

void TClipboardMonitor::Changed() noexcept
{
    FChanged = true;
    FRetryIn = FRetryWait = 0;  // a new owner is asked at once
}

// A read is not cheap. Reading another program's clipboard is a round trip
// to that program, which the window waits for: an owner that never answers,
// or sends its text slowly, holds the window for the read's whole time
// limit (clipboard_probe.h). Read at every tick, such an owner would keep
// the window from answering keys for good; read once per change, it costs
// one wait when that clipboard arrives.
bool TClipboardMonitor::ReadDue() noexcept
{
    if (!FChanged) return false;
    if (FRetryIn > 0) {
        --FRetryIn;
        return false;
    }
    return true;
}

void TClipboardMonitor::Answered(bool answered) noexcept
{
    FChanged = !answered;
    FRetryWait = answered ? 0 : std::min(std::max(2 * FRetryWait, FirstRetryTicks), LastRetryTicks);
    FRetryIn = FRetryWait;
}

QString TClipboardMonitor::CaptionPart(const QString& text)
{
    if (text.size() <= MaxCaptionClip) return text;
    const qsizetype cut =
        text[MaxCaptionClip - 1].isHighSurrogate() ? MaxCaptionClip - 1 : MaxCaptionClip;
    return text.left(cut) + QChar(0x2026);
}
