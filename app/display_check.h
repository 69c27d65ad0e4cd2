// Whether the window has a display to open on, told before the toolkit
// starts, and the toolkit's own failure to find one turned into the same
// answer.
//
// Takes: the -platform value among the arguments (command_line.h) and the
// environment: QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY, WAYLAND_SOCKET.
// Hands on: `MissingDisplay`, the reason in Japanese (naming the variables
// to set) when no platform the toolkit would try can have a display, else
// nothing. The platform is picked as the toolkit picks it: -platform, else
// QT_QPA_PLATFORM, each a list of names separated by ";" (":options" after
// a name are the platform's); without either the toolkit tries X11 and
// Wayland. "xcb" needs DISPLAY, a "wayland" platform WAYLAND_DISPLAY (or a
// socket handed over in WAYLAND_SOCKET); any other platform (offscreen,
// minimal, vnc, eglfs, ...) needs no display here, and is the toolkit's to
// judge.
// `TToolkitStart`, while it lives (around the QApplication's construction),
// turns a fatal message of the toolkit (a display named but not there, a
// platform that cannot be loaded) into that message's Japanese form and
// status 69, instead of the toolkit's English text and an abort.
// Tests: tests/app/test_list_command.cpp (through the process).
#pragma once

#include <QtGlobal>
#include <optional>
#include <string>

// The exit status for no display (sysexits' EX_UNAVAILABLE).
inline constexpr int NoDisplayStatus = 69;

std::string MissingDisplay(const std::optional<std::string>& platformOption);

class TToolkitStart {
public:
    TToolkitStart();
    ~TToolkitStart();
    TToolkitStart(const TToolkitStart&) = delete;
    TToolkitStart& operator=(const TToolkitStart&) = delete;
    void Done();  // the toolkit has its display: its messages are its own again

private:
    QtMessageHandler FPrevious;
    bool FActive = true;
};
