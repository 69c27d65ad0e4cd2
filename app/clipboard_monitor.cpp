#include "clipboard_monitor.h"

#include <algorithm>

void TClipboardMonitor::Changed() noexcept
{
    FChanged = true;
    FRetryIn = FRetryWait = 0;  // a new owner is asked at once
}

// A read is not cheap. Reading another program's clipboard is a round trip
// to that program, which the toolkit waits for on the window's thread: 50 MB
// of text come over in many pieces, and an owner that never answers holds
// the window for the toolkit's whole timeout. Read at every tick, either
// would keep the window from answering keys for good; read once per change,
// it costs one wait when that clipboard arrives (and the probe asks a
// foreign owner first, with a short timeout).
bool TClipboardMonitor::ReadDue() noexcept
{
    if (!FChanged)
        return false;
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
    if (text.size() <= MaxCaptionClip)
        return text;
    const qsizetype cut = text[MaxCaptionClip - 1].isHighSurrogate() ? MaxCaptionClip - 1 : MaxCaptionClip;
    return text.left(cut) + QChar(0x2026);
}
