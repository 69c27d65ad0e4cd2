// Where the window goes: the outer rectangle that the settings file asks
// for, put onto a screen, and the inner size that leaves inside the frame.
// Pure functions over rectangles and screens, apart from ScreenAreas.
//
// Takes: the settings file's four values as read (any int), the frame
// margins the window manager reports, the window's least and largest inner
// size, and the screens: each one's geometry and the part of it that panels
// and docks leave free.
// Hands on: the outer rectangle to place the window at, and the inner size
// to give it (the toolkit places a window by its outer corner but sizes it
// by its inner size).
// Invariants:
//  - A window that shows enough of itself on some screen (a GrabSide
//    square, or half of a smaller window, EdgeSlack pixels over an edge
//    still counting) stays where it is; any other is moved, and if need be
//    shrunk, into the free part of the screen nearest to its centre. With
//    no screen the window stays where it is.
//  - The inner size lies within the window's limits whatever the outer
//    size asked for; the largest inner size is never below 1 x 1.
//  - The settings file's values are cut before they make a rectangle, so
//    that no sum of a position and a size overflows.
// Tests: tests/app/test_placement.cpp (the arithmetic), and
// tests/app/test_form_hostile.cpp, test_form_files.cpp (the window on
// three screens, the size limits).
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <vector>

struct TScreenArea {
    QRect Geometry;
    QRect Available;  // without the desktop's panels and docks
};

// The screens as the toolkit knows them.
std::vector<TScreenArea> ScreenAreas();

// The outer rectangle of the settings file's values: a position no screen
// is near is cut to FarCoordinate, a size to the largest outer size (-1, a
// missing key, stays).
QRect StoredOuter(int left, int top, int width, int height);

// The inner size that an outer size leaves inside `frame`, within the
// window's limits.
QSize InnerSize(QSize outer, const QMargins& frame, QSize minInner, QSize maxInner);

// The largest inner size: the largest outer size less the frame.
QSize MaxInnerSize(const QMargins& frame);

// Where a window asked for at `outer` goes: its size made one that the
// limits allow, then kept or moved onto a screen.
QRect PlacedOuter(const QRect& outer, const QMargins& frame, QSize minInner, QSize maxInner,
                  const std::vector<TScreenArea>& screens);
