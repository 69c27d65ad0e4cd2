#include "app/candidate_feed.h"

#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/candidate_popup.h"
#include "app/display_text.h"
#include "platform/exception.h"
#include "romaji/romaji_expander.h"

namespace {

// How often a running romaji expansion is looked at: a few milliseconds,
// far below a frame, and nothing is searched meanwhile.
constexpr int ExpansionPollMs = 2;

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
    if (FExpansion.valid()) FExpansion.wait();
    delete FPopup;
}

void TCandidateFeed::Request(const std::string& text, TSearchKind kind)
{
    FSince.start();
    FTracePending = FTrace;
    if (text.empty()) {
        Close();
        return;
    }
    if (kind.Mode != TSearchMode::Romaji) {
        FWanted.reset();
        Begin(text, text, kind);
        return;
    }
    FWanted = TWanted{text, kind};
    FSearch.Stop();  // the lines of an older text never show now
    if (!FExpansion.valid()) Expand(*FWanted);
    FTimer->start(ExpansionPollMs);
}

void TCandidateFeed::Close()
{
    FWanted.reset();
    FSearch.Stop();
    FTimer->stop();
    FShown.clear();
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
    if (!list || line < 0 || line >= int(FShown.size())) return std::nullopt;
    const std::int32_t index = FSearch.Hits()[static_cast<std::size_t>(line)].Index;
    if (index >= list->Count() || list->View(index) != FShown[static_cast<std::size_t>(line)])
        return std::nullopt;
    return index;
}

// A pattern that the engine refuses shows its message where the lines go.
void TCandidateFeed::Begin(const std::string& text, const std::string& pattern, TSearchKind kind)
{
    try {
        FSearch.Start(text, pattern, kind);
    } catch (const Exception& e) {
        FShown.clear();
        FPopup->ShowMessage(QString::fromStdString(e.Message()));
        return;
    }
    FTimer->start(0);
}

void TCandidateFeed::Expand(const TWanted& wanted)
{
    FExpanding = wanted;
    FExpansion = std::async(std::launch::async, [romaji = FRomaji, wanted] {
        return SearchPattern(wanted.Text, wanted.Kind, romaji);
    });
}

// One step: an expansion that has arrived starts its search (or, stale,
// is dropped); a romaji text still waiting keeps its expansion going; else
// the search takes one slice and shows its lines when done.
void TCandidateFeed::Tick()
{
    if (FExpansion.valid() &&
        FExpansion.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        Arrived();
    if (FWanted) {
        if (!FExpansion.valid()) Expand(*FWanted);
        FTimer->start(ExpansionPollMs);
        return;
    }
    const TLightStrings* list = FList();
    if (!list || FSearch.Done()) return;
    if (FSearch.Step(*list, SliceEntries))
        Show();
    else
        FTimer->start(0);
}

void TCandidateFeed::Arrived()
{
    const TWanted done = *FExpanding;
    FExpanding.reset();
    std::string pattern;
    std::optional<QString> fault;
    try {
        pattern = FExpansion.get();
    } catch (const Exception& e) {
        fault = QString::fromStdString(e.Message());
    }
    if (!FWanted || FWanted->Text != done.Text || !(FWanted->Kind == done.Kind)) return;
    FWanted.reset();
    if (fault) {
        FShown.clear();
        FPopup->ShowMessage(*fault);
        return;
    }
    Begin(done.Text, pattern, done.Kind);
}

void TCandidateFeed::Show()
{
    const TLightStrings* list = FList();
    FShown.clear();
    std::vector<TCandidateLine> lines;
    for (const TEntryHit& hit : FSearch.Hits()) {
        const std::string_view entry = list->View(hit.Index);
        FShown.emplace_back(entry);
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
