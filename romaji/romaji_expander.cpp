#include "romaji/romaji_expander.h"

#include <cstdlib>
#include <future>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/encoding.h"
#include "regexp/scanner.h"
#include "romaji/dictionary_check.h"
#include "romaji/messages.h"
#include "romaji/migemo_child.h"
#include "romaji/migemo_session.h"

namespace {

// The queries of one and two lower-case letters, one-letter ones first
// (the slowest): 702 queries, about 0.4 s of libmigemo's time in all.
const std::vector<std::string>& WarmQueries()
{
    static const std::vector<std::string> queries = [] {
        std::vector<std::string> q;
        for (char a = 'a'; a <= 'z'; ++a) q.emplace_back(1, a);
        for (char a = 'a'; a <= 'z'; ++a)
            for (char b = 'a'; b <= 'z'; ++b) q.push_back({a, b});
        return q;
    }();
    return queries;
}

// libmigemo reads the query up to its first zero byte, and keeps only
// code page 932 text whole: a lead byte without its trail byte would run
// into the operator after it, and a byte pair that is no character comes
// out split. Raises ERegExpParser at the first such character (the
// engine's fault for a lead byte at the end, else NotCp932), or at the
// first character past MaxQueryBytes.
void CheckQuery(const std::string& query)
{
    int end = 1;
    while (GetREChar(query, end) != 0) {
    }
    const std::string_view read(query.data(), static_cast<std::size_t>(end - 1));
    std::string utf8;
    if (read.size() <= TRomajiExpander::MaxQueryBytes && TryCp932ToUtf8(read, utf8)) return;
    for (int index = 1; index < end;) {
        const int at = index;
        if (!TryCp932ToUtf8(RECharToStr(GetREChar(read, index)), utf8))
            throw ERegExpParser(RJ_MsgNotCp932, at);
        if (static_cast<std::size_t>(index - 1) > TRomajiExpander::MaxQueryBytes)
            throw ERegExpParser(RJ_MsgQueryTooLong +
                                    std::to_string(TRomajiExpander::MaxQueryBytes) +
                                    RJ_MsgBytesAtMost,
                                at);
    }
}

}  // namespace

std::string TRomajiExpander::DefaultDictionaryPath()
{
    const char* named = std::getenv(DictionaryVariable);
    return named != nullptr && *named != '\0' ? std::string(named)
                                              : std::string(DebianMigemoDictionary);
}

TRomajiExpander::TRomajiExpander(std::string DictionaryPath, TRomajiOptions Options)
    : FDictionaryPath(std::move(DictionaryPath)), FOptions(Options)
{
}

// The worker may be in a query: its child is killed, so that the worker
// ends at once; requests still waiting are dropped.
TRomajiExpander::~TRomajiExpander()
{
    {
        const std::lock_guard<std::mutex> lock(FLock);
        FStop = true;
        if (FChild) FChild->Kill();
    }
    FWake.notify_all();
    if (FWorker.joinable()) FWorker.join();
}

std::string TRomajiExpander::Unavailable() const
{
    {
        const std::lock_guard<std::mutex> lock(FLock);
        if (FOpenFault) return FOpenFault->Message();
    }
    std::string why = TMigemoSession::LibraryUnavailable();
    if (why.empty()) why = CheckMigemoDictionaryPlace(FDictionaryPath).value_or(std::string());
    return why;
}

// Under FLock.
void TRomajiExpander::StartWorker()
{
    if (FWorker.joinable()) return;
    try {
        FWorker = std::thread(&TRomajiExpander::Work, this);
    } catch (const std::system_error& e) {
        throw ERomajiUnavailable(RJ_MsgNoChild + std::string(e.what()));
    }
}

void TRomajiExpander::Prepare()
{
    const std::lock_guard<std::mutex> lock(FLock);
    if (FWarming) return;
    FWarming = true;
    try {
        StartWorker();
    } catch (const ERomajiUnavailable&) {
        // no thread to be had: an expansion asked for says so
    }
    FWake.notify_all();
}

std::optional<std::string> TRomajiExpander::Ready(const std::string& Query)
{
    CheckQuery(Query);
    if (Query.empty() || Query.front() == '\0') return std::string();
    const std::lock_guard<std::mutex> lock(FLock);
    if (FOpenFault) throw *FOpenFault;
    if (const auto it = FMemo.find(Query); it != FMemo.end()) return it->second;
    return std::nullopt;
}

void TRomajiExpander::ExpandLater(const std::string& Query, TDone Done)
{
    CheckQuery(Query);
    const std::lock_guard<std::mutex> lock(FLock);
    StartWorker();
    FRequests.push_back({Query, std::move(Done)});
    FWake.notify_all();
}

std::string TRomajiExpander::Expand(const std::string& Query)
{
    if (std::optional<std::string> ready = Ready(Query)) return *ready;
    std::promise<std::string> answer;
    std::future<std::string> pattern = answer.get_future();
    ExpandLater(Query, [&answer](const std::string& Pattern, std::exception_ptr Fault) {
        if (Fault)
            answer.set_exception(Fault);
        else
            answer.set_value(Pattern);
    });
    return pattern.get();
}

bool TRomajiExpander::Warmed() const
{
    const std::lock_guard<std::mutex> lock(FLock);
    return FWarming && (FOpenFault || FWarmDone == WarmQueries().size());
}

pid_t TRomajiExpander::ChildPid() const
{
    const std::lock_guard<std::mutex> lock(FLock);
    return FChild ? FChild->Pid() : 0;
}

// Under `lock`: waits for a request, the callers' first, then the
// warm-up's; false when the expander goes.
bool TRomajiExpander::NextRequest(std::unique_lock<std::mutex>& lock, TRequest& request)
{
    const std::vector<std::string>& warm = WarmQueries();
    for (;;) {
        FWake.wait(lock, [&] {
            return FStop || !FRequests.empty() || (FWarming && FWarmNext < warm.size());
        });
        if (FStop) return false;
        if (!FRequests.empty()) {
            request = std::move(FRequests.front());
            FRequests.pop_front();
            return true;
        }
        if (FOpenFault) FWarmNext = FWarmDone = warm.size();  // nothing to warm up
        if (FWarmNext < warm.size() && FMemo.count(warm[FWarmNext]) == 0) {
            request = {warm[FWarmNext++], {}};
            return true;
        }
        if (FWarmNext < warm.size()) {
            ++FWarmNext;
            ++FWarmDone;
        }
    }
}

// The worker: one request at a time, libmigemo's answer outside the lock.
void TRomajiExpander::Work()
{
    std::unique_lock<std::mutex> lock(FLock);
    TRequest request;
    while (NextRequest(lock, request)) {
        std::string pattern;
        std::exception_ptr fault;
        if (FOpenFault) {
            fault = std::make_exception_ptr(*FOpenFault);
        } else if (const auto it = FMemo.find(request.Query); it != FMemo.end()) {
            pattern = it->second;
        } else {
            lock.unlock();
            try {
                pattern = Ask(request.Query);
            } catch (...) {
                fault = std::current_exception();
            }
            lock.lock();
            if (!fault) Remember(request.Query, pattern);
        }
        if (!request.Done) ++FWarmDone;
        if (request.Done && !FStop) {
            lock.unlock();
            request.Done(pattern, fault);
            lock.lock();
        }
    }
}

// On the worker, without FLock: libmigemo's answer. A child that ran past
// the deadline is given up (the next query starts another); any other
// fault of romaji search's is kept for every later query.
std::string TRomajiExpander::Ask(const std::string& Query)
{
    try {
        return Child().Query(Query);
    } catch (const ERomajiTimedOut&) {
        const std::lock_guard<std::mutex> lock(FLock);
        FChild.reset();
        throw;
    } catch (const ERomajiUnavailable& e) {
        const std::lock_guard<std::mutex> lock(FLock);
        if (!FStop) FOpenFault = e;
        throw;
    }
}

// On the worker, without FLock: the child, started and open. The checks
// run first, so that libmigemo never reads what they refuse.
TMigemoChild& TRomajiExpander::Child()
{
    {
        const std::lock_guard<std::mutex> lock(FLock);
        if (FChild) return *FChild;
    }
    if (std::string why = TMigemoSession::LibraryUnavailable(); !why.empty())
        throw ERomajiUnavailable(why);
    if (FOptions.CheckFiles)
        if (std::optional<std::string> fault = CheckMigemoFiles(FDictionaryPath))
            throw ERomajiUnavailable(*fault);
    auto child = std::make_unique<TMigemoChild>(FDictionaryPath, FOptions.Deadlines);
    TMigemoChild& started = *child;
    {
        const std::lock_guard<std::mutex> lock(FLock);
        FChild = std::move(child);
        if (FStop) started.Kill();
    }
    started.AwaitOpen();
    return started;
}

void TRomajiExpander::Remember(const std::string& Query, const std::string& Pattern)
{
    const std::size_t bytes = Query.size() + Pattern.size();
    if (FMemoBytes + bytes > MaxMemoBytes) return;
    if (FMemo.emplace(Query, Pattern).second) FMemoBytes += bytes;
}
