#include "clipboard_holder.h"

#include <cstring>

#ifdef QCARD_HAVE_XCB
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "xcb_util.h"
#endif

#ifdef QCARD_HAVE_XCB
namespace {

// The most of a text taken on: far more than an entry or the edit box holds.
constexpr std::size_t MostTextBytes = std::size_t{64} << 20;

// The standard input to its end; null when it fails or is too long.
std::optional<std::string> ReadInput()
{
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n == 0) return text;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || text.size() + static_cast<std::size_t>(n) > MostTextBytes) return std::nullopt;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// The UTF-8 text in Latin-1, or null where a character is not one of it
// (or the bytes are no UTF-8).
std::optional<std::string> Latin1(const std::string& utf8)
{
    std::string latin1;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            latin1 += static_cast<char>(lead);
            continue;
        }
        if ((lead != 0xC2 && lead != 0xC3) || i + 1 == utf8.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(utf8[++i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        latin1 += static_cast<char>(((lead & 0x1F) << 6) | (next & 0x3F));
    }
    return latin1;
}

void ReopenOnDevNull(int fd)
{
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return;
    ::dup2(null, fd);
    ::close(null);
}

// The input: the line that names q_card's X server and the text's length,
// then the text, whole.
struct THeldText {
    std::string MarkName;
    xcb_atom_t Mark = XCB_ATOM_NONE;
    std::string Text;
};

std::optional<THeldText> Parse(const std::string& input)
{
    const std::size_t end = input.find('\n');
    const std::size_t blank = input.find(' ');
    if (end == std::string::npos || blank == std::string::npos || blank > end) return std::nullopt;
    THeldText held;
    held.MarkName = input.substr(0, blank);
    char* after = nullptr;
    held.Mark = static_cast<xcb_atom_t>(std::strtoul(input.c_str() + blank + 1, &after, 10));
    const unsigned long long length = std::strtoull(after, nullptr, 10);
    held.Text = input.substr(end + 1);
    if (held.Mark == XCB_ATOM_NONE || held.Text.empty() || held.Text.size() != length)
        return std::nullopt;
    return held;
}

class THolder {
public:
    explicit THolder(std::string text);
    ~THolder() { xcb_disconnect(FConnection); }
    THolder(const THolder&) = delete;
    THolder& operator=(const THolder&) = delete;

    // Whether it now owns the CLIPBOARD selection: not on another server
    // than the one that gave the atom `markName` the number `mark`, not
    // where a clipboard manager runs, nor when the server did not give it.
    bool Take(const std::string& markName, xcb_atom_t mark);
    // Answers requests until another program takes the clipboard, the
    // connection breaks or MostHoldHours have passed.
    void Serve();

private:
    bool Broken() const { return xcb_connection_has_error(FConnection) != 0; }
    xcb_atom_t Atom(const char* name, bool onlyIfExists = false);
    xcb_window_t Owner(xcb_atom_t selection);
    xcb_timestamp_t ServerTime();
    std::vector<xcb_atom_t> Targets() const;
    bool Put(const xcb_selection_request_event_t& request, xcb_atom_t property);
    void Write(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const std::string& bytes);
    void Answer(const xcb_selection_request_event_t& request);

    std::string FText;
    std::optional<std::string> FLatin1;
    xcb_connection_t* FConnection;
    xcb_window_t FWindow = 0;
    xcb_timestamp_t FTime = XCB_CURRENT_TIME;
    xcb_atom_t FClipboard = 0, FTargets = 0, FTimestamp = 0, FUtf8 = 0, FUtf8Plain = 0;
};

THolder::THolder(std::string text)
    : FText(std::move(text)), FLatin1(Latin1(FText)), FConnection(xcb_connect(nullptr, nullptr))
{
    if (Broken()) return;
    // A property change of its own gives the server's time for the selection.
    FWindow = CreatePropertyWindow(FConnection);
    FClipboard = Atom("CLIPBOARD");
    FTargets = Atom("TARGETS");
    FTimestamp = Atom("TIMESTAMP");
    FUtf8 = Atom("UTF8_STRING");
    FUtf8Plain = Atom("text/plain;charset=utf-8");
}

xcb_atom_t THolder::Atom(const char* name, bool onlyIfExists)
{
    return InternAtom(FConnection, name, onlyIfExists);
}

xcb_window_t THolder::Owner(xcb_atom_t selection)
{
    const XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        FConnection, xcb_get_selection_owner(FConnection, selection), nullptr));
    return reply ? reply->owner : static_cast<xcb_window_t>(XCB_NONE);
}

// Before the selection is ours no other event matters.
xcb_timestamp_t THolder::ServerTime()
{
    const char byte = 0;
    xcb_change_property(FConnection, XCB_PROP_MODE_APPEND, FWindow, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, &byte);
    xcb_flush(FConnection);
    while (const XcbReply<xcb_generic_event_t> event{xcb_wait_for_event(FConnection)})
        if (XcbEventType(event.get()) == XCB_PROPERTY_NOTIFY)
            return reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
    return XCB_CURRENT_TIME;
}

bool THolder::Take(const std::string& markName, xcb_atom_t mark)
{
    if (Broken() || !FClipboard || !FTargets || !FTimestamp || !FUtf8 || !FUtf8Plain) return false;
    if (Atom(markName.c_str(), true) != mark) return false;  // another server
    if (const xcb_atom_t manager = Atom("CLIPBOARD_MANAGER"); manager && Owner(manager) != XCB_NONE)
        return false;
    FTime = ServerTime();
    xcb_set_selection_owner(FConnection, FWindow, FClipboard, FTime);
    return !Broken() && Owner(FClipboard) == FWindow;
}

std::vector<xcb_atom_t> THolder::Targets() const
{
    std::vector<xcb_atom_t> targets{FTargets, FTimestamp, FUtf8, FUtf8Plain};
    if (FLatin1) targets.push_back(XCB_ATOM_STRING);
    return targets;
}

// Writes a value of any length as one property: in parts, each appended,
// as long as a request may be (less the request's own 24 bytes).
void THolder::Write(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                    const std::string& bytes)
{
    const std::size_t most = 4 * std::size_t{xcb_get_maximum_request_length(FConnection)} - 24;
    std::size_t at = 0;
    do {
        const std::size_t n = std::min(most, bytes.size() - at);
        xcb_change_property(FConnection, at == 0 ? XCB_PROP_MODE_REPLACE : XCB_PROP_MODE_APPEND,
                            window, property, type, 8, static_cast<std::uint32_t>(n),
                            bytes.data() + at);
        at += n;
    } while (at < bytes.size());
}

// The value for the request's target in `property`; false for a target
// that is not offered.
bool THolder::Put(const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    const xcb_window_t window = request.requestor;
    if (request.target == FTargets) {
        const std::vector<xcb_atom_t> targets = Targets();
        xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(targets.size()), targets.data());
    } else if (request.target == FTimestamp) {
        xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_INTEGER,
                            32, 1, &FTime);
    } else if (request.target == FUtf8 || request.target == FUtf8Plain) {
        Write(window, property, request.target, FText);
    } else if (request.target == XCB_ATOM_STRING && FLatin1) {
        Write(window, property, XCB_ATOM_STRING, *FLatin1);
    } else {
        return false;
    }
    return true;
}

void THolder::Answer(const xcb_selection_request_event_t& request)
{
    // A requestor of old may name no property: the target is the property then.
    xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
    if (request.selection != FClipboard || !Put(request, property)) property = XCB_ATOM_NONE;
    NotifySelection(FConnection, request, property);
}

void THolder::Serve()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::hours(MostHoldHours);
    for (;;) {
        while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(FConnection)}) {
            if (XcbEventType(event.get()) == XCB_SELECTION_CLEAR) return;
            if (XcbEventType(event.get()) == XCB_SELECTION_REQUEST)
                Answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event.get()));
            // Errors (a requestor whose window went away) and all else: nothing to do.
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (Broken() || left <= 0) return;
        pollfd fd{xcb_get_file_descriptor(FConnection), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(std::min<decltype(left)>(left, INT_MAX)));
    }
}

int Hold()
{
    // Its name in the process list ("exe" after the link it was started by).
    ::prctl(PR_SET_NAME, "q_card-clip", 0, 0, 0);
    const pid_t child = ::fork();
    if (child != 0) ::_exit(child < 0 ? 1 : 0);  // the holder is nobody's child
    ::signal(SIGPIPE, SIG_IGN);                  // q_card gone: its socket fails, nothing more
    const std::optional<std::string> input = ReadInput();
    std::optional<THeldText> held = input ? Parse(*input) : std::nullopt;
    if (!held) return 1;
    THolder holder(std::move(held->Text));
    if (!holder.Take(held->MarkName, held->Mark)) return 0;
    const char owns = 1;
    [[maybe_unused]] const ssize_t told = ::write(1, &owns, 1);
    ReopenOnDevNull(0);
    ReopenOnDevNull(1);
    holder.Serve();
    return 0;
}

}  // namespace
#endif

std::optional<int> RunClipboardHolder(int argc, char* argv[])
{
    if (argc != 1 || argv[0] == nullptr || std::strcmp(argv[0], HolderName) != 0)
        return std::nullopt;
#ifdef QCARD_HAVE_XCB
    return Hold();
#else
    return 1;  // no holder in a build without libxcb
#endif
}
