// A clipboard owner that does not answer: it takes the CLIPBOARD selection,
// prints "owner" on a line of its own once the X server has made it the
// owner, and then reads every event and ignores it, conversion requests
// included, so that a program reading the clipboard waits for a reply that
// never comes. It runs until it is killed or loses the selection.
//
//   clip_silent_owner                    never answers
//   clip_silent_owner SECONDS TEXT       silent for SECONDS, then answers
//                                        with TEXT (as UTF8_STRING)
//
// DISPLAY names the X server.
#include <xcb/xcb.h>

#include <chrono>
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

// Answers one conversion request: the list of formats, or the text.
void Answer(xcb_connection_t* c, const xcb_selection_request_event_t& request, const char* text)
{
    const xcb_atom_t targets = Atom(c, "TARGETS"), utf8 = Atom(c, "UTF8_STRING");
    xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
    if (request.target == targets) {
        const xcb_atom_t list[] = {targets, utf8};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2, list);
    } else if (request.target == utf8) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, utf8, 8,
                            static_cast<std::uint32_t>(std::strlen(text)), text);
    } else {
        property = XCB_ATOM_NONE;
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(c);
}

}  // namespace

int main(int argc, char* argv[])
{
    const double silentSeconds = argc > 2 ? std::atof(argv[1]) : -1;  // -1: for ever
    const char* const text = argc > 2 ? argv[2] : "";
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
    const auto start = std::chrono::steady_clock::now();
    while (const XcbReply<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        const int type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_CLEAR)
            break;  // another program took the clipboard: nothing left to hold
        const double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (type == XCB_SELECTION_REQUEST && silentSeconds >= 0 && since >= silentSeconds)
            Answer(c, *reinterpret_cast<const xcb_selection_request_event_t*>(event.get()), text);
    }
    xcb_disconnect(c);
    return 0;
}
