#include "romaji/romaji_expander.h"

#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/encoding.h"
#include "regexp/scanner.h"
#include "romaji/dictionary_check.h"
#include "romaji/migemo_session.h"
#include "romaji/romaji_messages.h"

namespace {

// The queries of one and two lower-case letters, one-letter ones first
// (the slowest): 702 queries, about 0.4 s of libmigemo's time in all.
std::vector<std::string> WarmQueries()
{
    std::vector<std::string> queries;
    for (char a = 'a'; a <= 'z'; ++a) queries.emplace_back(1, a);
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b) queries.push_back({a, b});
    return queries;
}

// libmigemo reads the query up to its first zero byte, and keeps only
// code page 932 text whole: a lead byte without its trail byte would run
// into the operator after it, and a byte pair that is no character comes
// out split. Raises ERegExpParser at the first such character: the
// engine's fault for a lead byte at the end, else NotCp932Query.
void CheckQuery(const std::string& query)
{
    int end = 1;
    while (GetREChar(query, end) != 0) {
    }
    const std::string_view read(query.data(), static_cast<std::size_t>(end - 1));
    std::string utf8;
    if (TryCp932ToUtf8(read, utf8)) return;
    for (int index = 1; index < end;) {
        const int at = index;
        if (!TryCp932ToUtf8(RECharToStr(GetREChar(read, index)), utf8))
            throw ERegExpParser(RomajiMessages::NotCp932Query, at);
    }
}

}  // namespace

std::string TRomajiExpander::DefaultDictionaryPath()
{
    const char* named = std::getenv(DictionaryVariable);
    return named != nullptr && *named != '\0' ? std::string(named)
                                              : std::string(DebianMigemoDictionary);
}

TRomajiExpander::TRomajiExpander(std::string DictionaryPath)
    : FDictionaryPath(std::move(DictionaryPath))
{
}

TRomajiExpander::~TRomajiExpander()
{
    // The warm-up reads the members: it must end before they go.
    FStopWarming = true;
    if (FWarming.valid()) FWarming.wait();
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

TMigemoSession& TRomajiExpander::OpenLocked()
{
    if (FOpenFault) throw *FOpenFault;
    if (FSession) return *FSession;
    try {
        if (std::string why = TMigemoSession::LibraryUnavailable(); !why.empty())
            throw ERomajiUnavailable(why);
        if (std::optional<std::string> fault = CheckMigemoFiles(FDictionaryPath))
            throw ERomajiUnavailable(*fault);
        FSession = std::make_unique<TMigemoSession>(FDictionaryPath);
    } catch (const ERomajiUnavailable& e) {
        FOpenFault = e;
        throw;
    }
    return *FSession;
}

// Prepare's thread: opens, then expands the warm-up queries one at a time,
// letting Expand in between.
void TRomajiExpander::Warm()
{
    try {
        {
            const std::lock_guard<std::mutex> lock(FLock);
            OpenLocked();
        }
        for (const std::string& query : WarmQueries()) {
            if (FStopWarming) return;
            const std::lock_guard<std::mutex> lock(FLock);
            if (FMemo.find(query) == FMemo.end()) Remember(query, FSession->Query(query));
        }
    } catch (const ERomajiUnavailable&) {
        // kept in FOpenFault (opening) or met again by Expand (a query)
    }
}

void TRomajiExpander::Prepare()
{
    if (FWarming.valid()) return;
    try {
        FWarming = std::async(std::launch::async, &TRomajiExpander::Warm, this);
    } catch (const std::system_error&) {
        // No thread to be had: Expand opens the dictionary itself.
    }
}

void TRomajiExpander::Remember(const std::string& Query, const std::string& Pattern)
{
    const std::size_t bytes = Query.size() + Pattern.size();
    if (FMemoBytes + bytes > MaxMemoBytes) return;
    if (FMemo.emplace(Query, Pattern).second) FMemoBytes += bytes;
}

std::string TRomajiExpander::Expand(const std::string& Query)
{
    CheckQuery(Query);
    if (Query.empty() || Query.front() == '\0') return {};
    const std::lock_guard<std::mutex> lock(FLock);
    TMigemoSession& session = OpenLocked();
    if (const auto it = FMemo.find(Query); it != FMemo.end()) return it->second;
    std::string pattern = session.Query(Query);
    Remember(Query, pattern);
    return pattern;
}
