// The window's stored layout and the least of it that is still usable.
//
// Panel1 (holding Edit1) is aligned to the left edge; Panel2 fills the
// rest. The smallest inner size the window takes, from any settings file
// or the user's drag, shows the whole edit box and a few characters of the
// panel: below it a window may be a pixel wide and seem to be gone (and
// that size would be saved back).
// Tests: tests/app/test_form_files.cpp (settingsRestored, sizeLimit),
// tests/app/test_placement.cpp.
#pragma once

#include <QRect>
#include <QSize>
#include <algorithm>

// Where the window stands before FormCreate reads the settings file, which
// moves it at once (to the top left corner when there is none).
inline constexpr int StoredLeft = 194, StoredTop = 194;
// The outer size of a first start: one 20-pixel line of the two panels (164
// and 383 pixels) in a 4-pixel frame below a 23-pixel title bar.
inline constexpr int StoredWidth = 555, StoredHeight = 47;
// The largest outer size the user can drag the window to: wide enough for a
// long entry across a large screen, and never higher than its one line.
inline constexpr int MaxTrackWidth = 2048, MaxTrackHeight = 47;

// Characters of the captions and menus: the stored form's 12-pixel font.
inline constexpr int FormFontPixels = 12;
// Characters of the edit box and the result panel: 13 pixels, one line of
// which fills the edit box's 18 pixels with its frame.
inline constexpr int EntryFontPixels = 13;

// The edit box's panel: the box and the raised edge around it.
inline constexpr int Panel1Width = 164;
// The edit box inside Panel1's edge: some twenty characters of the 13-pixel
// font, one line high.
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
