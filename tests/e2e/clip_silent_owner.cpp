// A clipboard owner that never answers: it takes the CLIPBOARD selection,
// prints "owner" on a line of its own once the X server has made it the
// owner, and then reads every event and ignores it, conversion requests
// included, so that a program reading the clipboard waits for a reply that
// never comes. It runs until it is killed or loses the selection.
//
//   clip_silent_owner        (DISPLAY names the X server)
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};
template <class T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    const XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A selection wants a real timestamp: the one of a property change on our
// own window.
xcb_timestamp_t ServerTime(xcb_connection_t* c, xcb_window_t window)
{
    const char byte = 0;
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, &byte);
    xcb_flush(c);
    while (const XcbReply<xcb_generic_event_t> event{xcb_wait_for_event(c)})
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            return reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
    return XCB_CURRENT_TIME;
}

}  // namespace

int main()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "clip_silent_owner: cannot open the display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t clipboard = Atom(c, "CLIPBOARD");
    xcb_set_selection_owner(c, window, clipboard, ServerTime(c, window));
    const XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
    if (!owner || owner->owner != window) {
        std::fprintf(stderr, "clip_silent_owner: the selection was not given\n");
        return 1;
    }
    std::printf("owner\n");
    std::fflush(stdout);
    while (const XcbReply<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        if ((event->response_type & 0x7f) == XCB_SELECTION_CLEAR)
            break;  // another program took the clipboard: nothing left to hold
    }
    xcb_disconnect(c);
    return 0;
}
