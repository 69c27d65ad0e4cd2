// A hostile clipboard owner: it takes the CLIPBOARD selection, prints
// "owner" on a line of its own once the X server has made it the owner, and
// then does not answer, answers slowly, or answers with more text than a
// reader wants. Without arguments it reads every event and ignores it,
// conversion requests included, so that a program reading the clipboard
// waits for a reply that never comes. It runs until it is killed or loses
// the selection. It prints "request" on a line of its own for every
// conversion request it receives.
//
//   clip_silent_owner                    never answers
//   clip_silent_owner SECONDS TEXT       silent for SECONDS, then answers
//                                        the requests that came meanwhile
//                                        and all later ones with TEXT (as
//                                        UTF8_STRING)
//   clip_silent_owner --retake MS        never answers, and takes the
//                                        clipboard again every MS
//                                        milliseconds
//   clip_silent_owner --pieces SECONDS TEXT
//                                        lists its formats at once, and
//                                        sends TEXT in pieces (the INCR
//                                        protocol) of PieceBytes bytes,
//                                        one every SECONDS
//   clip_silent_owner --endless          lists its formats at once, and
//                                        sends an endless text of "x" in
//                                        pieces of EndlessPieceBytes, each as
//                                        soon as the last was taken
//   clip_silent_owner --huge MEGABYTES   lists its formats at once, and
//                                        answers with MEGABYTES MB of "x" in
//                                        one property (not in pieces)
//
// DISPLAY names the X server.
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/xcb_util.h"

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    return InternAtom(c, name);
}

// A selection wants a real timestamp: the one of a property change on our
// own window, which this asks for.
void RequestServerTime(xcb_connection_t* c, xcb_window_t window)
{
    const char byte = 0;
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        &byte);
    xcb_flush(c);
}
xcb_timestamp_t ServerTime(xcb_connection_t* c, xcb_window_t window)
{
    RequestServerTime(c, window);
    while (const XcbReply<xcb_generic_event_t> event{xcb_wait_for_event(c)})
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            return reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
    return XCB_CURRENT_TIME;
}

// Bytes per piece of the slow owner's text, and of the endless one's.
constexpr std::size_t PieceBytes = 4, EndlessPieceBytes = 65536;

// Answers one conversion request: the list of formats, or the text.
void Answer(xcb_connection_t* c, const xcb_selection_request_event_t& request,
            const std::string& text)
{
    const xcb_atom_t targets = Atom(c, "TARGETS"), utf8 = Atom(c, "UTF8_STRING");
    xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
    if (request.target == targets) {
        const xcb_atom_t list[] = {targets, utf8};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM,
                            32, 2, list);
    } else if (request.target == utf8) {
        // A long text in one property is written in parts, each appended,
        // as long as a request may be (less the request's own 24 bytes).
        const std::size_t most = 4 * std::size_t{xcb_get_maximum_request_length(c)} - 24;
        std::size_t at = 0;
        do {
            const std::size_t n = std::min(most, text.size() - at);
            xcb_change_property(c, at == 0 ? XCB_PROP_MODE_REPLACE : XCB_PROP_MODE_APPEND,
                                request.requestor, property, utf8, 8, static_cast<std::uint32_t>(n),
                                text.data() + at);
            at += n;
        } while (at < text.size());
    } else {
        property = XCB_ATOM_NONE;
    }
    NotifySelection(c, request, property);
}

// The slow owner: the list of formats at once; the text announced as sent
// in pieces (a property of type INCR), then, each time the requestor has
// taken a piece (deleted the property), the next one SECONDS later, the
// last one empty. One transfer at a time; a new request for the text
// starts it again.
struct PieceSender {
    xcb_connection_t* C;
    std::string Text;
    double Seconds;
    xcb_window_t Requestor = XCB_NONE;
    xcb_atom_t Property = XCB_ATOM_NONE;
    bool Endless = false;  // every piece is Text, and none is the last
    std::size_t Sent = 0;
    bool Finished = true;
    std::chrono::steady_clock::time_point Due{};
    bool Pending = false;  // a piece is due

    void Request(const xcb_selection_request_event_t& request)
    {
        const xcb_atom_t utf8 = Atom(C, "UTF8_STRING"), incr = Atom(C, "INCR");
        if (request.target != utf8 || request.property == XCB_ATOM_NONE) {
            Answer(C, request, Text);  // the formats, or a refusal
            return;
        }
        // Property changes on the requestor's window tell when it took a piece.
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(C, request.requestor, XCB_CW_EVENT_MASK, &events);
        const auto size = static_cast<std::uint32_t>(Text.size());
        xcb_change_property(C, XCB_PROP_MODE_REPLACE, request.requestor, request.property, incr, 32,
                            1, &size);
        NotifySelection(C, request, request.property);
        Requestor = request.requestor;
        Property = request.property;
        Sent = 0;
        Finished = false;
        Pending = false;
    }
    void Taken(const xcb_property_notify_event_t& change)
    {
        if (Finished || change.window != Requestor || change.atom != Property ||
            change.state != XCB_PROPERTY_DELETE)
            return;
        Due = std::chrono::steady_clock::now() +
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                  std::chrono::duration<double>(Seconds));
        Pending = true;
    }
    // Milliseconds until the next piece is due (-1: none is).
    int Wait() const
    {
        if (!Pending) return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            Due - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
    }
    void SendDue()
    {
        if (!Pending || Wait() > 0) return;
        Pending = false;
        const std::size_t n = Endless ? Text.size() : std::min(PieceBytes, Text.size() - Sent);
        xcb_change_property(C, XCB_PROP_MODE_REPLACE, Requestor, Property, Atom(C, "UTF8_STRING"),
                            8, static_cast<std::uint32_t>(n), Text.data() + Sent);
        xcb_flush(C);
        Sent = Endless ? 0 : Sent + n;
        Finished = n == 0;
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool endless = mode == "--endless", huge = mode == "--huge" && argc > 2;
    const bool pieces = (mode == "--pieces" && argc > 3) || endless;
    const int retakeMs = mode == "--retake" && argc > 2 ? std::atoi(argv[2]) : 0;
    const int first = pieces ? 2 : 1;
    // Silent for this long (-1: for ever), or the time between two pieces.
    const double seconds = endless || huge                     ? 0
                           : argc > first + 1 && retakeMs == 0 ? std::atof(argv[first])
                                                               : -1;
    const std::string text =
        endless ? std::string(EndlessPieceBytes, 'x')
        : huge  ? std::string(static_cast<std::size_t>(std::atof(argv[2]) * 1e6), 'x')
        : argc > first + 1 && retakeMs == 0 ? argv[first + 1]
                                            : "";
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "clip_silent_owner: cannot open the display\n");
        return 1;
    }
    const xcb_window_t window = CreatePropertyWindow(c);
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
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto answerFrom = start + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(std::max(seconds, 0.0)));
    const auto retakeEvery = std::chrono::milliseconds(retakeMs);
    auto retakeAt = start + retakeEvery;
    std::vector<xcb_selection_request_event_t> waiting;  // came while silent
    PieceSender sender{c, text, seconds};
    sender.Endless = endless;
    // Milliseconds until `at` (-1: never).
    const auto until = [](bool due, Clock::time_point at) {
        if (!due) return -1;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(at - Clock::now()).count();
        return static_cast<int>(std::max<decltype(left)>(0, left));
    };
    for (;;) {
        if (pieces) sender.SendDue();
        if (!waiting.empty() && Clock::now() >= answerFrom) {
            for (const auto& request : waiting) Answer(c, request, text);
            waiting.clear();
        }
        if (retakeMs > 0 && Clock::now() >= retakeAt) {
            RequestServerTime(c, window);  // the clipboard is taken again when it comes
            retakeAt += retakeEvery;
        }
        const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)};
        if (!event) {
            if (xcb_connection_has_error(c)) break;
            // Every event that has come, then a wait until something is due
            // or another event comes.
            int wait = pieces ? sender.Wait() : -1;
            for (const int next :
                 {until(!waiting.empty(), answerFrom), until(retakeMs > 0, retakeAt)})
                if (next >= 0 && (wait < 0 || next < wait)) wait = next;
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&fd, 1, wait);
            continue;
        }
        const int type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_CLEAR)
            break;  // another program took the clipboard: nothing left to hold
        const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event.get());
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (type == XCB_SELECTION_REQUEST) {
            std::printf("request\n");
            std::fflush(stdout);
        }
        if (type == XCB_SELECTION_REQUEST && pieces)
            sender.Request(*request);
        else if (type == XCB_SELECTION_REQUEST && seconds >= 0)
            waiting.push_back(*request);  // answered at once once the silence is over
        else if (type == XCB_PROPERTY_NOTIFY && retakeMs > 0 && change->window == window) {
            xcb_set_selection_owner(c, window, clipboard, change->time);
            xcb_flush(c);
        } else if (type == XCB_PROPERTY_NOTIFY && pieces)
            sender.Taken(*change);
    }
    xcb_disconnect(c);
    return 0;
}
