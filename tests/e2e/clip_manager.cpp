// A clipboard manager as small as the hand-over at a program's end needs:
// it owns CLIPBOARD_MANAGER and prints "manager" on a line of its own once
// it does; asked to convert it to SAVE_TARGETS (a program that owns the
// clipboard is ending), it reads the clipboard's text (UTF8_STRING) from
// that program, prints "saved TEXT" on a line of its own, takes the
// clipboard itself and tells the program that the text is saved; from then
// on it gives the text to whoever asks (TARGETS, UTF8_STRING). It runs until
// it is killed or the display connection breaks.
//
// DISPLAY names the X server.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/xcb_util.h"

namespace {

xcb_connection_t* C;
xcb_window_t Window;

xcb_atom_t Atom(const char* name)
{
    return InternAtom(C, name);
}

// The next event of `type` (the others before it are dropped).
XcbReply<xcb_generic_event_t> Next(int type)
{
    while (XcbReply<xcb_generic_event_t> event{xcb_wait_for_event(C)})
        if (XcbEventType(event.get()) == type) return event;
    return nullptr;
}

// A selection wants a real timestamp: the one of a property change on our
// own window.
void Take(xcb_atom_t selection)
{
    const char byte = 0;
    xcb_change_property(C, XCB_PROP_MODE_APPEND, Window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        &byte);
    xcb_flush(C);
    const auto change = Next(XCB_PROPERTY_NOTIFY);
    xcb_set_selection_owner(
        C, Window, selection,
        change ? reinterpret_cast<const xcb_property_notify_event_t*>(change.get())->time
               : XCB_CURRENT_TIME);
    xcb_flush(C);
}

void Notify(const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    NotifySelection(C, request, property);
}

// The clipboard's text from its owner; empty when it gives none.
std::string ReadClipboard(xcb_atom_t clipboard, xcb_atom_t utf8, xcb_atom_t saved)
{
    xcb_convert_selection(C, Window, clipboard, utf8, saved, XCB_CURRENT_TIME);
    xcb_flush(C);
    const auto answer = Next(XCB_SELECTION_NOTIFY);
    if (!answer ||
        reinterpret_cast<const xcb_selection_notify_event_t*>(answer.get())->property == XCB_NONE)
        return {};
    const XcbReply<xcb_get_property_reply_t> value(xcb_get_property_reply(
        C, xcb_get_property(C, 1, Window, saved, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr));
    if (!value) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(value.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(value.get())));
}

}  // namespace

int main()
{
    C = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(C)) {
        std::fprintf(stderr, "clip_manager: cannot open the display\n");
        return 1;
    }
    Window = CreatePropertyWindow(C);
    const xcb_atom_t manager = Atom("CLIPBOARD_MANAGER"), save = Atom("SAVE_TARGETS"),
                     clipboard = Atom("CLIPBOARD"), targets = Atom("TARGETS"),
                     utf8 = Atom("UTF8_STRING"), saved = Atom("Q_CARD_SAVED");
    Take(manager);
    std::printf("manager\n");
    std::fflush(stdout);
    std::string text;
    while (const XcbReply<xcb_generic_event_t> event{xcb_wait_for_event(C)}) {
        if (XcbEventType(event.get()) != XCB_SELECTION_REQUEST) continue;
        const auto request = *reinterpret_cast<const xcb_selection_request_event_t*>(event.get());
        xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
        if (request.selection == manager && request.target == save) {
            text = ReadClipboard(clipboard, utf8, saved);
            std::printf("saved %s\n", text.c_str());
            std::fflush(stdout);
            Take(clipboard);
            xcb_change_property(C, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, 0, nullptr);
        } else if (request.selection == clipboard && request.target == targets) {
            const xcb_atom_t list[] = {targets, utf8};
            xcb_change_property(C, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, 2, list);
        } else if (request.selection == clipboard && request.target == utf8) {
            xcb_change_property(C, XCB_PROP_MODE_REPLACE, request.requestor, property, utf8, 8,
                                static_cast<std::uint32_t>(text.size()), text.data());
        } else {
            property = XCB_NONE;
        }
        Notify(request, property);
    }
    xcb_disconnect(C);
    return 0;
}
