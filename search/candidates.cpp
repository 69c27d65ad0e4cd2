#include "search/candidates.h"

#include <algorithm>

#include "regexp/awk_str.h"

TCandidateSearch::TCandidateSearch() : FEngine(std::make_unique<TAWKStr>()), FSearch(*FEngine)
{
    FEngine->SetLineSeparator(mcls_CRLF);  // as the window's component
}

TCandidateSearch::~TCandidateSearch() = default;

void TCandidateSearch::Start(const std::string& Text, const std::string& Pattern, TSearchKind Kind)
{
    FStarted = false;
    FHits.clear();
    FNext = 0;
    FDone = false;
    FSearch.AssignPattern(Text, Pattern, Kind);
    FStarted = true;
}

// Enter after Enter meets the entries that match in list order: each one
// found moves to the top, and the next Enter starts one index further on,
// past the hits so far, among the entries that did not match before them
// and the rest in their order. So the candidates are the list's matches
// from the top, in order.
bool TCandidateSearch::Step(const TLightStrings& List, std::int32_t Entries)
{
    if (Done()) return true;
    const std::int32_t end = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{FNext} + Entries, List.Count()));
    while (FNext < end) {
        const std::optional<TEntryHit> hit = FSearch.Find(List, FNext, end);
        if (!hit) {
            FNext = end;
            break;
        }
        FHits.push_back(*hit);
        FNext = hit->Index + 1;
        if (FHits.size() == MaxCandidates) break;
    }
    FDone = FHits.size() == MaxCandidates || FNext >= List.Count();
    return FDone;
}
