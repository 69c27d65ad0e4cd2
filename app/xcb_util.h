// The pieces that the program's X11 clients share (the clipboard probe and
// the clipboard holder, each on a connection of its own, and the test
// programs that play other clipboard owners).
//
// Takes: an open connection. Hands on: replies that free themselves, atoms
// by name, a window of the client's own for selections, and the answer to
// a selection request.
// Invariants: nothing here blocks but the one round trip of an atom's
// reply; a failed request gives XCB_ATOM_NONE or an empty reply, never a
// fault.
// Tests: through their users, tests/e2e/run_clipboard_hostile.sh and
// tests/e2e/run_clipboard_keep.sh.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

struct TXcbFree {
    void operator()(void* p) const noexcept { std::free(p); }
};
template <class T>
using XcbReply = std::unique_ptr<T, TXcbFree>;

inline int XcbEventType(const xcb_generic_event_t* event)
{
    return event->response_type & 0x7f;
}

// The atom of `name`; with `onlyIfExists`, XCB_ATOM_NONE where no client
// has made it.
inline xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name,
                             bool onlyIfExists = false)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(
        connection, onlyIfExists, static_cast<std::uint16_t>(std::strlen(name)), name);
    const XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Tells the requestor that its selection request was answered in
// `property` (XCB_ATOM_NONE: refused).
inline void NotifySelection(xcb_connection_t* connection,
                            const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection);
}

// An input-only window on the first screen that hears of its property
// changes: what a client needs to take a selection or to be sent one.
inline xcb_window_t CreatePropertyWindow(xcb_connection_t* connection)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    return window;
}
