#include "clipboard_probe.h"

#include <QClipboard>
#include <QGuiApplication>

#ifdef QCARD_HAVE_XCB
#include <QElapsedTimer>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <xcb/xcb.h>
#endif

#ifdef QCARD_HAVE_XCB
namespace {

// How long the monitor waits for the clipboard's owner to answer before it
// takes the clipboard for empty: long enough for any program that is
// running, short enough that a key pressed meanwhile seems answered at once.
constexpr int OwnerAnswerMs = 300;

// Asks the owner of the CLIPBOARD selection for its list of formats (a
// reply of a few bytes, never sent in pieces) on a display connection of its
// own, so that the toolkit's connection and its event queue are not touched.
// The connection and a hidden window are made at the first question and
// kept to the end of the program.
class TClipboardProbe {
public:
    TClipboardProbe()
    {
        FConnection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(FConnection))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
        FWindow = xcb_generate_id(FConnection);
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, FWindow, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        FClipboard = Atom("CLIPBOARD");
        FTargets = Atom("TARGETS");
        FProperty = Atom("Q_CARD_PROBE");
        FUsable = FClipboard && FTargets && FProperty;
    }
    ~TClipboardProbe() { xcb_disconnect(FConnection); }
    TClipboardProbe(const TClipboardProbe&) = delete;
    TClipboardProbe& operator=(const TClipboardProbe&) = delete;

    // True when the owner answers (with its formats or a refusal) within
    // `timeoutMs`, when there is no owner, or when no question can be asked.
    bool OwnerAnswers(int timeoutMs)
    {
        if (!FUsable)
            return true;
        xcb_convert_selection(FConnection, FWindow, FClipboard, FTargets, FProperty, XCB_CURRENT_TIME);
        xcb_flush(FConnection);
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection)) {
                const bool answer = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
                std::free(event);
                if (answer) {
                    xcb_delete_property(FConnection, FWindow, FProperty);
                    xcb_flush(FConnection);
                    return true;
                }
            }
            if (xcb_connection_has_error(FConnection))
                return true;  // no answer can come; let the toolkit try
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0)
                return false;
            pollfd fd{xcb_get_file_descriptor(FConnection), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left));
        }
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(FConnection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(FConnection, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_connection_t* FConnection = nullptr;
    xcb_window_t FWindow = 0;
    xcb_atom_t FClipboard = 0, FTargets = 0, FProperty = 0;
    bool FUsable = false;
};

}  // namespace
#endif

// The window's own clipboard is read from memory; another program's is
// asked first where the platform lets us ask.
bool ClipboardOwnerAnswers()
{
#ifdef QCARD_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !QGuiApplication::clipboard()->ownsClipboard()) {
        static TClipboardProbe probe;
        return probe.OwnerAnswers(OwnerAnswerMs);
    }
#endif
    return true;
}
