#include "app/candidate_feed.h"

#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "app/candidate_popup.h"
#include "app/display_text.h"
#include "app/messages.h"
#include "platform/exception.h"
#include "romaji/romaji_expander.h"

namespace {

// The variable that makes the feed print, for each newest text, the time
// from its request to the first paint of its lines (a figure for the
// benchmarks; nothing reads it otherwise).
const char* const TraceVariable = "QCARD_CANDIDATE_TRACE";

TCandidateLine LineOf(std::string_view entry, const TEntryHit& hit)
{
    const std::size_t start = static_cast<std::size_t>(std::max(hit.Pos, 1) - 1);
    const std::size_t length = static_cast<std::size_t>(std::max(hit.Len, 0));
    TCandidateLine line;
    line.Text = ToDisplayText(entry);
    line.MatchStart = int(ToDisplayText(entry.substr(0, start)).size());
    line.MatchLength = int(ToDisplayText(entry.substr(start, length)).size());
    return line;
}

}  // namespace

TCandidateFeed::TCandidateFeed(QWidget* owner, TListSource list, TRomajiExpander* romaji)
    : QObject(owner),
      FOwner(owner),
      FList(std::move(list)),
      FRomaji(romaji),
      FPopup(new TCandidatePopup(owner)),
      FTimer(new QTimer(this)),
      FTrace(std::getenv(TraceVariable) != nullptr)
{
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, [this] { Tick(); });
    FPopup->SetPainted([this] { Trace(); });
}

TCandidateFeed::~TCandidateFeed()
{
    delete FPopup;
}

void TCandidateFeed::Request(const std::string& text, TSearchKind kind)
{
    FSince.start();
    FTracePending = FTrace;
    FWantedText = text;
    FPopup->MoveChoice(-TCandidatePopup::MaxLines);  // old lines are no choice now
    if (text.empty()) {
        Close();
        return;
    }
    Guarded([&] {
        if (kind.Mode != TSearchMode::Romaji) {
            FWanted.reset();
            Begin(text, text, kind);
            return;
        }
        FSearch.Stop();  // the lines of an older text never show now
        if (std::optional<std::string> pattern = FRomaji->Ready(text)) {
            FWanted.reset();
            Begin(text, *pattern, kind);
            return;
        }
        FWanted = TWanted{text, kind};
        if (!FExpanding) Expand(*FWanted);
    });
}

void TCandidateFeed::Close()
{
    FWanted.reset();
    FSearch.Stop();
    FTimer->stop();
    FShown.clear();
    FShownText.clear();
    FPopup->Close();
}

bool TCandidateFeed::Open() const
{
    return FPopup->Open();
}

bool TCandidateFeed::Busy() const
{
    return FWanted.has_value() || !FSearch.Done();
}

std::optional<std::int32_t> TCandidateFeed::EntryOf(int line) const
{
    const TLightStrings* list = FList();
    if (!Settled() || !list || line < 0 || line >= int(FShown.size())) return std::nullopt;
    const TShown& shown = FShown[static_cast<std::size_t>(line)];
    if (shown.Index >= list->Count() || list->View(shown.Index) != shown.Entry) return std::nullopt;
    return shown.Index;
}

// Runs a step of the feed; a fault shows its message where the lines go.
template <class F>
void TCandidateFeed::Guarded(F&& step)
{
    try {
        step();
    } catch (const Exception& e) {
        ShowFault(QString::fromStdString(e.Message()));
    } catch (const std::bad_alloc&) {
        ShowFault(QString::fromUtf8(QC_MsgOutOfMemory));
    } catch (const std::exception& e) {
        ShowFault(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowFault(QString::fromUtf8(QC_MsgUnknownFault));
    }
}

void TCandidateFeed::ShowFault(const QString& message)
{
    FWanted.reset();
    FSearch.Stop();
    FShown.clear();
    FShownText = FWantedText;
    FPopup->ShowMessage(message);
}

// A pattern that the engine refuses shows its message where the lines go.
void TCandidateFeed::Begin(const std::string& text, const std::string& pattern, TSearchKind kind)
{
    FSearch.Start(text, pattern, kind);
    FTimer->start(0);
}

// The expander's worker makes the expression; its answer comes back to
// this thread as an event, which a feed deleted meanwhile never gets.
void TCandidateFeed::Expand(const TWanted& wanted)
{
    FExpanding = wanted;
    FRomaji->ExpandLater(
        wanted.Text, [this, wanted](const std::string& pattern, std::exception_ptr fault) {
            QMetaObject::invokeMethod(
                this, [this, wanted, pattern, fault] { Arrived(wanted, pattern, fault); },
                Qt::QueuedConnection);
        });
}

// An expansion's answer: its search starts, unless a newer text replaced
// it (whose expansion then starts in turn).
void TCandidateFeed::Arrived(const TWanted& done, const std::string& pattern,
                             std::exception_ptr fault)
{
    FExpanding.reset();
    if (!FWanted) return;  // closed, or a text of another kind meanwhile
    Guarded([&] {
        if (!(*FWanted == done)) {
            Expand(*FWanted);
            return;
        }
        FWanted.reset();
        if (fault) std::rethrow_exception(fault);
        Begin(done.Text, pattern, done.Kind);
    });
}

// One slice of the search; its lines show when it is done.
void TCandidateFeed::Tick()
{
    Guarded([&] {
        const TLightStrings* list = FList();
        if (!list) FSearch.Stop();  // no list: nothing to show
        if (FSearch.Done()) return;
        if (FSearch.Step(*list, SliceEntries))
            Show();
        else
            FTimer->start(0);
    });
}

void TCandidateFeed::Show()
{
    const TLightStrings* list = FList();
    FShown.clear();
    FShownText = FSearch.Text();
    std::vector<TCandidateLine> lines;
    for (const TEntryHit& hit : FSearch.Hits()) {
        const std::string_view entry = list->View(hit.Index);
        FShown.push_back({hit.Index, std::string(entry)});
        lines.push_back(LineOf(entry, hit));
    }
    if (lines.empty()) {
        FPopup->Close();
        return;
    }
    FPopup->ShowLines(lines);
}

void TCandidateFeed::Trace()
{
    if (!FTracePending) return;
    FTracePending = false;
    std::fprintf(stderr, "q_card: candidates painted %.3f ms after the text\n",
                 static_cast<double>(FSince.nsecsElapsed()) / 1e6);
}
