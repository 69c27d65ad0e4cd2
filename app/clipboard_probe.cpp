#include "clipboard_probe.h"

#include <QClipboard>
#include <QGuiApplication>

#ifdef QCARD_HAVE_XCB
#include <poll.h>
#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "xcb_util.h"
#endif

#ifdef QCARD_HAVE_XCB
namespace {

// How long a read may take in all, from its first question to the server
// to the last piece of the text: long enough for any program that is
// running (a text of megabytes comes over in a few milliseconds), short
// enough that a key pressed meanwhile seems answered at once.
constexpr int OwnerAnswerMs = 300;
// Transfers that may be under way at once, each on a property of its own
// (the list of formats takes one too): a read takes a free one, and with
// none free it gives up the oldest (whose owner has not finished it since
// some clipboard changes).
constexpr std::size_t TransferCount = 4;
// The most of a list of formats that is read: far more than any owner lists.
constexpr std::size_t MostFormats = 1024;

std::string Bytes(const xcb_get_property_reply_t& value)
{
    return std::string(static_cast<const char*>(xcb_get_property_value(&value)),
                       static_cast<std::size_t>(xcb_get_property_value_length(&value)));
}

// Whether the reply holds the property's whole value, and whether that is
// empty (as the last piece of a text sent in pieces is).
bool Whole(const xcb_get_property_reply_t& value)
{
    return value.bytes_after == 0;
}
bool Empty(const xcb_get_property_reply_t& value)
{
    return Whole(value) && xcb_get_property_value_length(&value) == 0;
}

// The bytes of a UTF-8 text cut after its last whole character.
std::size_t WholeUtf8(const std::string& bytes)
{
    std::size_t end = bytes.size();
    std::size_t back = 0;  // continuation bytes at the end
    while (back < 3 && back < end &&
           (static_cast<unsigned char>(bytes[end - 1 - back]) & 0xC0) == 0x80)
        ++back;
    if (back == end) return end;
    const auto lead = static_cast<unsigned char>(bytes[end - 1 - back]);
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC0 ? 2
                                              : 1;
    return length > back + 1 ? end - 1 - back : end;
}

class TClipboardProbe {
public:
    TClipboardProbe();
    ~TClipboardProbe();
    TClipboardProbe(const TClipboardProbe&) = delete;
    TClipboardProbe& operator=(const TClipboardProbe&) = delete;

    bool Broken() const { return xcb_connection_has_error(FConnection) != 0; }
    // Null when no question can be asked here (no connection could be
    // made): the toolkit then reads.
    // `clock` runs from the read's start.
    std::optional<TClipboardText> Read(qsizetype Enough, const QElapsedTimer& clock);
    xcb_window_t Owner();
    bool TakeLate() { return std::exchange(FLate, false); }

private:
    enum class Stage { Free, Converting, Pieces };
    struct Transfer {
        xcb_atom_t Property = XCB_ATOM_NONE;
        Stage At = Stage::Free;
        std::uint64_t Since = 0;  // when it began, in reads
    };
    // The owner's answer to one conversion: none in time, a refusal, or the
    // property's value (or its first part), and the transfer it came on.
    struct Answer {
        enum { Late, Refused, Given } How;
        Transfer* On;
        XcbReply<xcb_get_property_reply_t> Value;
    };

    template <class Wanted>
    XcbReply<xcb_generic_event_t> WaitFor(Wanted wanted, const QElapsedTimer& clock);
    void Pump();
    void Dispatch(const xcb_generic_event_t* event);
    XcbReply<xcb_get_property_reply_t> TakeProperty(xcb_atom_t property, std::size_t most);
    XcbReply<xcb_get_property_reply_t> TakeAnswer(Transfer& t, std::size_t most);
    Answer Convert(xcb_atom_t target, std::size_t most, const QElapsedTimer& clock);
    std::vector<xcb_atom_t> Formats(const Answer& list) const;
    Transfer& Begin();
    Transfer* TransferOf(xcb_atom_t property);
    QString Decode(xcb_atom_t format, const std::string& bytes, bool whole) const;
    TClipboardText ReadFormats(qsizetype Enough, const QElapsedTimer& clock);
    std::optional<TClipboardText> ReadText(xcb_atom_t format, qsizetype Enough,
                                           const QElapsedTimer& clock);
    TClipboardText ReadPieces(Transfer& t, xcb_atom_t format, std::size_t enoughBytes,
                              const QElapsedTimer& clock);
    xcb_atom_t Atom(const char* name);

    xcb_connection_t* FConnection = nullptr;
    xcb_window_t FWindow = 0;
    xcb_atom_t FClipboard = 0, FTargets = 0, FIncr = 0, FUtf8 = 0;
    std::vector<xcb_atom_t> FTextFormats;  // in the order they are asked for
    std::array<Transfer, TransferCount> FTransfers;
    std::uint64_t FReads = 0;
    bool FUsable = false;
    bool FLate = false;                   // an answer came to a read that had given up
    QPointer<QSocketNotifier> FNotifier;  // a child of the application
};

TClipboardProbe::TClipboardProbe()
{
    FConnection = xcb_connect(nullptr, nullptr);
    if (Broken()) return;
    // Property changes tell when the next piece of a text has come.
    FWindow = CreatePropertyWindow(FConnection);
    FClipboard = Atom("CLIPBOARD");
    FTargets = Atom("TARGETS");
    FIncr = Atom("INCR");
    FUtf8 = Atom("UTF8_STRING");
    FTextFormats = {FUtf8, Atom("text/plain;charset=utf-8"), XCB_ATOM_STRING, Atom("text/plain")};
    const char* const names[TransferCount] = {"Q_CARD_TEXT0", "Q_CARD_TEXT1", "Q_CARD_TEXT2",
                                              "Q_CARD_TEXT3"};
    FUsable = FClipboard && FTargets && FIncr && FUtf8;
    for (std::size_t i = 0; i < TransferCount; ++i) {
        FTransfers[i].Property = Atom(names[i]);
        FUsable = FUsable && FTransfers[i].Property != XCB_ATOM_NONE;
    }
    // Pieces that come between two reads are taken from the event loop.
    FNotifier = new QSocketNotifier(xcb_get_file_descriptor(FConnection), QSocketNotifier::Read,
                                    QCoreApplication::instance());
    QObject::connect(FNotifier, &QSocketNotifier::activated, FNotifier, [this] { Pump(); });
}

TClipboardProbe::~TClipboardProbe()
{
    delete FNotifier.data();  // gone already when the application went first
    xcb_disconnect(FConnection);
}

xcb_atom_t TClipboardProbe::Atom(const char* name)
{
    return InternAtom(FConnection, name);
}

// The next event that Wanted accepts, handing every other one to Dispatch;
// null when the read's time is up (also while other events keep coming) or
// the connection broke.
template <class Wanted>
XcbReply<xcb_generic_event_t> TClipboardProbe::WaitFor(Wanted wanted, const QElapsedTimer& clock)
{
    for (;;) {
        XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(FConnection)};
        if (event && wanted(event.get())) return event;
        if (event) Dispatch(event.get());
        const qint64 left = OwnerAnswerMs - clock.elapsed();
        if (left <= 0 || Broken()) return nullptr;
        if (!event) {
            pollfd fd{xcb_get_file_descriptor(FConnection), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left));
        }
    }
}

void TClipboardProbe::Pump()
{
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(FConnection)})
        Dispatch(event.get());
    // A broken connection reads as ready for good: nothing more comes on it.
    if (Broken() && FNotifier) FNotifier->setEnabled(false);
}

TClipboardProbe::Transfer* TClipboardProbe::TransferOf(xcb_atom_t property)
{
    for (Transfer& t : FTransfers)
        if (t.Property == property) return &t;
    return nullptr;
}

// The property's value, its first `most` bytes (in whole 4-byte units) of
// it at most, so that no owner can fill the memory; the property is deleted
// all the same, which tells an owner that sends pieces to send the next.
XcbReply<xcb_get_property_reply_t> TClipboardProbe::TakeProperty(xcb_atom_t property,
                                                                 std::size_t most)
{
    const auto units =
        static_cast<std::uint32_t>(std::min<std::size_t>((most + 3) / 4, UINT32_MAX / 4));
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(FConnection, 0, FWindow, property, XCB_GET_PROPERTY_TYPE_ANY, 0, units);
    xcb_delete_property(FConnection, FWindow, property);
    return XcbReply<xcb_get_property_reply_t>(xcb_get_property_reply(FConnection, cookie, nullptr));
}

// The value an owner answered with on transfer t: a text sent whole frees
// t; one announced as sent in pieces (type INCR) keeps it for the pieces.
XcbReply<xcb_get_property_reply_t> TClipboardProbe::TakeAnswer(Transfer& t, std::size_t most)
{
    XcbReply<xcb_get_property_reply_t> value = TakeProperty(t.Property, most);
    t.At = value && value->type == FIncr ? Stage::Pieces : Stage::Free;
    return value;
}

// What arrives for a transfer after its read ended: the answer to its
// conversion, then its pieces, each taken (and dropped unread) so that the
// owner can finish.
void TClipboardProbe::Dispatch(const xcb_generic_event_t* event)
{
    if (XcbEventType(event) == XCB_SELECTION_NOTIFY) {
        const auto* answer = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        FLate = true;  // also a refusal (no property): the owner answers again
        if (Transfer* t = TransferOf(answer->property); t != nullptr && t->At == Stage::Converting)
            TakeAnswer(*t, 0);
    } else if (XcbEventType(event) == XCB_PROPERTY_NOTIFY) {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        Transfer* t = TransferOf(change->atom);
        if (t != nullptr && t->At == Stage::Pieces && change->state == XCB_PROPERTY_NEW_VALUE) {
            const auto piece = TakeProperty(t->Property, 0);
            if (!piece || Empty(*piece)) t->At = Stage::Free;
        }
    }
}

// A free transfer, or the oldest one given up.
TClipboardProbe::Transfer& TClipboardProbe::Begin()
{
    Transfer* chosen = &FTransfers[0];
    for (Transfer& t : FTransfers) {
        if (t.At == Stage::Free) {
            chosen = &t;
            break;
        }
        if (t.Since < chosen->Since) chosen = &t;
    }
    chosen->At = Stage::Converting;
    chosen->Since = FReads;
    return *chosen;
}

// Asks the owner for the clipboard in `target` on a transfer of its own,
// and takes the first `most` bytes of the answer. A transfer whose answer
// is late is left to Dispatch.
TClipboardProbe::Answer TClipboardProbe::Convert(xcb_atom_t target, std::size_t most,
                                                 const QElapsedTimer& clock)
{
    Transfer& t = Begin();
    xcb_convert_selection(FConnection, FWindow, FClipboard, target, t.Property, XCB_CURRENT_TIME);
    xcb_flush(FConnection);
    const auto event = WaitFor(
        [&t, target](const xcb_generic_event_t* e) {
            const auto* a = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
            return XcbEventType(e) == XCB_SELECTION_NOTIFY &&
                   (a->property == t.Property ||
                    (a->property == XCB_ATOM_NONE && a->target == target));
        },
        clock);
    if (!event) return Answer{Answer::Late, &t, nullptr};
    if (reinterpret_cast<const xcb_selection_notify_event_t*>(event.get())->property ==
        XCB_ATOM_NONE) {
        t.At = Stage::Free;
        return Answer{Answer::Refused, &t, nullptr};
    }
    return Answer{Answer::Given, &t, TakeAnswer(t, most)};
}

// The owner's list of formats; an owner that cannot list them is asked for
// the two usual ones.
std::vector<xcb_atom_t> TClipboardProbe::Formats(const Answer& list) const
{
    if (list.How == Answer::Refused) return {FUtf8, XCB_ATOM_STRING};
    if (!list.Value || list.Value->type != XCB_ATOM_ATOM || list.Value->format != 32) return {};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.Value.get()));
    return std::vector<xcb_atom_t>(atoms,
                                   atoms + xcb_get_property_value_length(list.Value.get()) / 4);
}

QString TClipboardProbe::Decode(xcb_atom_t format, const std::string& bytes, bool whole) const
{
    if (format == XCB_ATOM_STRING)
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return QString::fromUtf8(bytes.data(),
                             static_cast<qsizetype>(whole ? bytes.size() : WholeUtf8(bytes)));
}

std::optional<TClipboardText> TClipboardProbe::Read(qsizetype Enough, const QElapsedTimer& clock)
{
    if (!FUsable || Broken()) return std::nullopt;
    ++FReads;
    Pump();
    const TClipboardText text = ReadFormats(Enough, clock);
    Pump();  // what came with the replies is announced no more
    // Unanswered also when the connection broke: the next read makes a new one.
    return text;
}

xcb_window_t TClipboardProbe::Owner()
{
    if (!FUsable || Broken()) return XCB_NONE;
    const XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        FConnection, xcb_get_selection_owner(FConnection, FClipboard), nullptr));
    return reply ? reply->owner : static_cast<xcb_window_t>(XCB_NONE);
}

// The list of formats, then the text in the first text format listed that
// the owner does not refuse.
TClipboardText TClipboardProbe::ReadFormats(qsizetype Enough, const QElapsedTimer& clock)
{
    const Answer list = Convert(FTargets, 4 * MostFormats, clock);
    if (list.How == Answer::Late) return TClipboardText{false, {}};
    const std::vector<xcb_atom_t> formats = Formats(list);
    for (xcb_atom_t wanted : FTextFormats)
        if (std::find(formats.begin(), formats.end(), wanted) != formats.end())
            if (std::optional<TClipboardText> text = ReadText(wanted, Enough, clock))
                return *std::move(text);
    return TClipboardText{true, {}};  // no text: a picture, say
}

// The text in one format: whole, or its first part once that holds more
// than Enough characters (a character takes at most four bytes); the empty
// text when it does not come in time; null when the owner refuses the
// format.
std::optional<TClipboardText> TClipboardProbe::ReadText(xcb_atom_t format, qsizetype Enough,
                                                        const QElapsedTimer& clock)
{
    const std::size_t enoughBytes = 4 * (static_cast<std::size_t>(Enough) + 1);
    const Answer text = Convert(format, enoughBytes, clock);
    if (text.How == Answer::Late) return TClipboardText{true, {}};
    if (text.How == Answer::Refused) return std::nullopt;
    if (text.On->At == Stage::Pieces) return ReadPieces(*text.On, format, enoughBytes, clock);
    if (!text.Value) return TClipboardText{true, {}};
    return TClipboardText{true, Decode(format, Bytes(*text.Value), Whole(*text.Value))};
}

// A text sent in pieces: each comes as a new value of the property, taken
// (which asks for the next), the last one empty. Once enoughBytes are in,
// the rest is left to Dispatch.
TClipboardText TClipboardProbe::ReadPieces(Transfer& t, xcb_atom_t format, std::size_t enoughBytes,
                                           const QElapsedTimer& clock)
{
    std::string bytes;
    while (bytes.size() < enoughBytes) {
        const auto change = WaitFor(
            [&t](const xcb_generic_event_t* e) {
                const auto* c = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                return XcbEventType(e) == XCB_PROPERTY_NOTIFY && c->atom == t.Property &&
                       c->state == XCB_PROPERTY_NEW_VALUE;
            },
            clock);
        if (!change) return TClipboardText{true, {}};  // not in time: nothing rather than a part
        const auto piece = TakeProperty(t.Property, enoughBytes - bytes.size());
        if (!piece || Empty(*piece)) {
            t.At = Stage::Free;
            return TClipboardText{true, Decode(format, bytes, true)};
        }
        bytes += Bytes(*piece);
    }
    return TClipboardText{true, Decode(format, bytes, false)};
}

}  // namespace
#endif

#ifdef QCARD_HAVE_XCB
namespace {

// The probe where q_card asks a foreign owner itself, null elsewhere. With
// `make`, it is made at the first use, and again after its connection
// broke (its hidden window killed, say).
TClipboardProbe* Probe(bool make)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QGuiApplication::clipboard()->ownsClipboard())
        return nullptr;
    static std::unique_ptr<TClipboardProbe> probe;
    if (make && (!probe || probe->Broken())) probe = std::make_unique<TClipboardProbe>();
    return probe.get();
}

}  // namespace
#endif

TClipboardText ReadClipboardText(qsizetype Enough)
{
#ifdef QCARD_HAVE_XCB
    QElapsedTimer clock;  // the first read's set-up counts too
    clock.start();
    if (TClipboardProbe* probe = Probe(true))
        if (std::optional<TClipboardText> text = probe->Read(Enough, clock))
            return *std::move(text);
#endif
    (void)Enough;  // the toolkit reads the whole text
    return TClipboardText{true, QGuiApplication::clipboard()->text()};
}

std::uint32_t ClipboardOwner()
{
#ifdef QCARD_HAVE_XCB
    if (TClipboardProbe* probe = Probe(true)) return probe->Owner();
#endif
    return 0;
}

bool TakeLateAnswer()
{
#ifdef QCARD_HAVE_XCB
    if (TClipboardProbe* probe = Probe(false)) return probe->TakeLate();
#endif
    return false;
}
