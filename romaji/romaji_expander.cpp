#include "romaji/romaji_expander.h"

#include "romaji/dictionary_check.h"
#include "romaji/migemo_session.h"

#include "regexp/scanner.h"

#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

struct TRomajiExpander::TOpened {
    std::unique_ptr<TMigemoSession> Session;
    std::vector<std::pair<std::string, std::string>> Warm;  // query, pattern
};

namespace {

// The queries of one and two lower-case letters, one-letter ones first
// (the slowest): 702 queries, about 0.4 s of libmigemo's time in all.
std::vector<std::string> WarmQueries()
{
    std::vector<std::string> queries;
    for (char a = 'a'; a <= 'z'; ++a)
        queries.emplace_back(1, a);
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b)
            queries.push_back({a, b});
    return queries;
}

// libmigemo reads the query up to its first zero byte; a lead byte without
// its trail byte there would run into the operator after it. Raises the
// engine's fault for such a text, at its position.
void CheckQuery(const std::string& query)
{
    for (int index = 1; GetREChar(query, index) != 0;) {
    }
}

}  // namespace

std::string TRomajiExpander::DefaultDictionaryPath()
{
    const char* named = std::getenv(DictionaryVariable);
    return named != nullptr && *named != '\0' ? std::string(named) : std::string(DebianMigemoDictionary);
}

TRomajiExpander::TRomajiExpander(std::string DictionaryPath) : FDictionaryPath(std::move(DictionaryPath)) {}

TRomajiExpander::~TRomajiExpander()
{
    // The warm-up reads FStopWarming: it must end before the members go.
    FStopWarming = true;
    if (FOpening.valid())
        FOpening.wait();
}

std::string TRomajiExpander::Unavailable() const
{
    std::string why = TMigemoSession::LibraryUnavailable();
    if (why.empty())
        why = CheckMigemoDictionaryPlace(FDictionaryPath).value_or(std::string());
    return why;
}

std::unique_ptr<TRomajiExpander::TOpened> TRomajiExpander::OpenAndWarm(const std::string& Path,
                                                                      const std::atomic<bool>* Stop)
{
    if (std::string why = TMigemoSession::LibraryUnavailable(); !why.empty())
        throw ERomajiUnavailable(why);
    if (std::optional<std::string> fault = CheckMigemoFiles(Path))
        throw ERomajiUnavailable(*fault);
    auto opened = std::make_unique<TOpened>();
    opened->Session = std::make_unique<TMigemoSession>(Path);
    if (Stop != nullptr) {
        for (const std::string& query : WarmQueries()) {
            if (Stop->load())
                break;
            opened->Warm.emplace_back(query, opened->Session->Query(query));
        }
    }
    return opened;
}

void TRomajiExpander::Prepare()
{
    if (FSession || FOpenFault || FOpening.valid())
        return;
    try {
        FOpening = std::async(std::launch::async, &TRomajiExpander::OpenAndWarm, FDictionaryPath, &FStopWarming);
    } catch (const std::system_error&) {
        // No thread to be had: Expand opens the dictionary itself.
    }
}

// Waits for Prepare's thread, or opens the dictionary here.
void TRomajiExpander::TakeOverOpened()
{
    std::unique_ptr<TOpened> opened;
    try {
        opened = FOpening.valid() ? FOpening.get() : OpenAndWarm(FDictionaryPath, nullptr);
    } catch (const ERomajiUnavailable&) {
        FOpenFault = std::current_exception();
        throw;
    }
    FSession = std::move(opened->Session);
    for (const auto& [query, pattern] : opened->Warm)
        Remember(query, pattern);
}

void TRomajiExpander::Remember(const std::string& Query, const std::string& Pattern)
{
    const std::size_t bytes = Query.size() + Pattern.size();
    if (FMemoBytes + bytes > MaxMemoBytes)
        return;
    if (FMemo.emplace(Query, Pattern).second)
        FMemoBytes += bytes;
}

std::string TRomajiExpander::Expand(const std::string& Query)
{
    CheckQuery(Query);
    if (Query.empty() || Query.front() == '\0')
        return {};
    if (FOpenFault)
        std::rethrow_exception(FOpenFault);
    if (!FSession)
        TakeOverOpened();
    if (const auto it = FMemo.find(Query); it != FMemo.end())
        return it->second;
    std::string pattern = FSession->Query(Query);
    Remember(Query, pattern);
    return pattern;
}
