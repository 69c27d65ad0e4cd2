// The one search: each kind over one small list, as the window and re_match
// run it (the first entry found from a start index, its match), the faults
// a text raises before any entry is examined, and the romaji expansion made
// apart from the assignment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/encoding.h"
#include "regexp/awk_str.h"
#include "regexp/regular_expression.h"
#include "romaji/dictionary_check.h"
#include "romaji/romaji_expander.h"
#include "search/candidates.h"
#include "search/search.h"

namespace {

std::string J(const char* utf8)
{
    return Utf8ToCp932(utf8);
}

TLightStrings& List()
{
    static TLightStrings list;
    if (list.Count() == 0)
        list.SetText(J("Tel 03-1234\r\nｶﾞｲﾄﾞﾌﾞｯｸ\r\na.c\r\nabc\r\n東京タワー\r\nガイド\r\n"));
    return list;
}

TRomajiExpander& Romaji()
{
    static TRomajiExpander expander(DebianMigemoDictionary);
    return expander;
}

constexpr TSearchKind Plain{TSearchMode::Plain, false};
constexpr TSearchKind Pattern{TSearchMode::Pattern, false};
constexpr TSearchKind Fuzzy{TSearchMode::Pattern, true};
constexpr TSearchKind RomajiKind{TSearchMode::Romaji, false};
constexpr TSearchKind RomajiWidened{TSearchMode::Romaji, true};

struct Row {
    const char* Text;  // UTF-8
    TSearchKind Kind;
    std::int32_t Start;
    std::int32_t Index;  // -1: none
    std::int32_t Pos, Len;
};

void Check(const Row& row, TRomajiExpander* romaji)
{
    TAWKStr engine;
    engine.SetLineSeparator(mcls_CRLF);
    TSearch search(engine);
    search.Assign(J(row.Text), row.Kind, romaji);
    EXPECT_EQ(search.Kind(), row.Kind);
    const std::optional<TEntryHit> hit = search.Find(List(), row.Start);
    SCOPED_TRACE(row.Text);
    if (row.Index < 0) {
        EXPECT_FALSE(hit);
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Index, row.Index);
    EXPECT_EQ(hit->Pos, row.Pos);
    EXPECT_EQ(hit->Len, row.Len);
}

TEST(Search, EachKindFindsWhatItsFrontFinds)
{
    const Row rows[] = {
        // The plain search: bytes, ASCII letters in either case, no operators.
        {"TEL", Plain, 0, 0, 1, 3},
        {"a.c", Plain, 0, 2, 1, 3},
        {"a.c", Plain, 3, -1, 0, 0},
        {"がいど", Plain, 0, -1, 0, 0},
        {"", Plain, 0, -1, 0, 0},
        // A pattern: operators, no widening, case as typed.
        {"a.c", Pattern, 0, 2, 1, 3},
        {"a.c", Pattern, 3, 3, 1, 3},
        {"TEL", Pattern, 0, -1, 0, 0},
        {"ガイド", Pattern, 0, 5, 1, 6},
        // Widened: every equivalent spelling.
        {"がいど", Fuzzy, 0, 1, 1, 5},
        {"がいど", Fuzzy, 2, 5, 1, 6},
        {"TEL", Fuzzy, 0, 0, 1, 3},
        {"とうきょう", Fuzzy, 0, -1, 0, 0},
    };
    for (const Row& row : rows) Check(row, nullptr);
}

TEST(Search, RomajiFindsTheSpellingsOfItsExpansion)
{
    const std::string why = Romaji().Unavailable();
    if (!why.empty()) GTEST_SKIP() << "romaji search cannot be had here: " << why;
    const Row rows[] = {
        {"toukyou", RomajiKind, 0, 4, 1, 4},
        {"gaido", RomajiKind, 0, 1, 1, 5},
        {"gaido", RomajiKind, 2, 5, 1, 6},
        {"a.c", RomajiKind, 0, 2, 1, 3},  // every typed character is a character
        {"a.c", RomajiKind, 3, -1, 0, 0},
        {"tel", RomajiKind, 0, -1, 0, 0},
        {"tel", RomajiWidened, 0, 0, 1, 3},  // widened: upper case too
    };
    for (const Row& row : rows) Check(row, &Romaji());
}

// The expansion apart (a front may make it on a thread of its own), then
// the assignment of its result: the same search as Assign.
TEST(Search, AnExpansionMadeApartAssignsTheSameSearch)
{
    const std::string why = Romaji().Unavailable();
    if (!why.empty()) GTEST_SKIP() << "romaji search cannot be had here: " << why;
    const std::string query = J("gaido");
    const std::string pattern = SearchPattern(query, RomajiKind, &Romaji());
    EXPECT_NE(pattern, query);
    EXPECT_EQ(SearchPattern(query, Fuzzy, nullptr), query);
    TAWKStr a, b;
    TSearch apart(a), whole(b);
    apart.AssignPattern(query, pattern, RomajiKind);
    whole.Assign(query, RomajiKind, &Romaji());
    EXPECT_EQ(apart.ProcessedPattern(), whole.ProcessedPattern());
    EXPECT_EQ(apart.Find(List(), 0)->Index, whole.Find(List(), 0)->Index);
}

// A refused pattern raises in Assign with its position in the widened
// text; the plain search takes any text.
TEST(Search, ARefusedPatternRaisesBeforeAnyEntryIsExamined)
{
    TAWKStr engine;
    TSearch search(engine);
    try {
        search.Assign(J("(あ"), Fuzzy, nullptr);
        FAIL() << "a pattern with an open group was compiled";
    } catch (const ERegExpParser& e) {
        EXPECT_GT(e.ErrorPos, 0);
    }
    search.Assign(J("(あ"), Plain, nullptr);
    EXPECT_FALSE(search.Find(List(), 0));
    EXPECT_EQ(search.ProcessedPattern(), J("(あ"));
}

// What Enter after Enter shows, from a new text on: each entry found moves
// to the top and the next Enter starts one index further.
std::vector<std::string> EnterAfterEnter(const char* text, const std::string& pattern,
                                         TSearchKind kind, std::size_t times)
{
    TLightStrings list;
    list.SetText(List().GetText());
    TAWKStr engine;
    TSearch search(engine);
    search.AssignPattern(text, pattern, kind);
    std::vector<std::string> shown;
    for (std::int32_t index = 0; shown.size() < times; ++index) {
        const std::optional<TEntryHit> hit = search.Find(list, index);
        if (!hit) break;
        shown.push_back(list.Get(hit->Index));
        list.Move(hit->Index, 0);
    }
    return shown;
}

// The candidates are what Enter would show, one Enter after another, in
// slices of any size; a slice of one entry examines no more.
TEST(Candidates, AreWhatEnterAfterEnterShowsInSlicesOfAnySize)
{
    TLightStrings& list = List();
    for (int i = 0; i < 30; ++i) list.Add(J("ガイド") + std::to_string(i));
    const struct {
        const char* Text;
        TSearchKind Kind;
    } queries[] = {
        {"ガイ", Plain}, {"a", Plain}, {"がいど", Fuzzy}, {"a.c|Tel", Pattern}, {"zzz", Fuzzy}};
    for (const auto& q : queries) {
        const std::string text = J(q.Text);
        const std::vector<std::string> expected =
            EnterAfterEnter(text.c_str(), text, q.Kind, TCandidateSearch::MaxCandidates);
        for (std::int32_t slice : {1, 3, 7, 1000}) {
            SCOPED_TRACE(std::string(q.Text) + ", slices of " + std::to_string(slice));
            TCandidateSearch candidates;
            candidates.Start(text, text, q.Kind);
            int slices = 1;
            while (!candidates.Step(list, slice)) ++slices;
            std::vector<std::string> found;
            for (const TEntryHit& hit : candidates.Hits()) found.push_back(list.Get(hit.Index));
            EXPECT_EQ(found, expected);
            if (slice == 1 && expected.empty()) {
                EXPECT_EQ(slices, list.Count());  // one entry a slice, to the end
            }
        }
    }
    list.SetCount(6);
}

TEST(Candidates, ARefusedPatternStartsNoSearch)
{
    TCandidateSearch candidates;
    EXPECT_THROW(candidates.Start(J("(あ"), J("(あ"), Fuzzy), ERegExpParser);
    EXPECT_FALSE(candidates.Started());
    EXPECT_TRUE(candidates.Step(List(), 100));
    EXPECT_TRUE(candidates.Hits().empty());
}

}  // namespace
