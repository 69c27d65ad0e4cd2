// The window's stored layout and the least of it that is still usable.
//
// Panel1 (holding Edit1) is aligned to the left edge; Panel2 fills the
// rest. The smallest inner size the window takes, from any settings file
// or the user's drag, shows the whole edit box and a few characters of the
// panel: below it a window may be a pixel wide and seem to be gone (and
// that size would be saved back).
// Tests: tests/app/test_form_files.cpp (settingsRestored, sizeLimit).
#pragma once

#include <QRect>
#include <QSize>

#include <algorithm>

inline constexpr int Panel1Width = 164;
inline constexpr QRect Edit1Bounds(2, 1, 158, 18);
// About five characters of the panel's 13-pixel monospace font.
inline constexpr int MinPanel2Width = 40;
// The edit box with the one-pixel margin it has above, below too.
inline constexpr QSize MinUsableInner(Panel1Width + MinPanel2Width, Edit1Bounds.bottom() + 2);

// The least inner size, where the largest one allowed (47 pixels of outer
// height, less a frame) does not force a lower one.
constexpr QSize MinimumInnerSize(QSize maxInner)
{
    return QSize(std::min(MinUsableInner.width(), maxInner.width()),
                 std::min(MinUsableInner.height(), maxInner.height()));
}
