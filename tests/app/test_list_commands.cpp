// The list commands without a window: a table of command sequences over a
// small list, each step's result, the list, the caption, the changed flag
// and the search index after it; the fields of the caption; a session
// without a list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/list_commands.h"
#include "regexp/awk_str.h"
#include "search/candidates.h"
#include "search/search.h"

namespace {

// The plain search over the list, as the window's lookup runs it.
TListCommands::TFind PlainFind(std::string text)
{
    return [text](const TLightStrings& list, std::int32_t start) {
        return FindEntry(list, text, start);
    };
}

std::string All(const TLightStrings& list)
{
    std::string out;
    for (std::int32_t i = 0; i < list.Count(); ++i) out += (i ? "|" : "") + list.Get(i);
    return out;
}

std::unique_ptr<TLightStrings> ListOf(const char* text)
{
    auto list = std::make_unique<TLightStrings>();
    list->SetText(text);
    return list;
}

enum class TOp { Enter, Repeat, Register, TakeBack, Cleared, Choose };

struct Step {
    TOp Op;
    const char* Text;    // Enter's search text, or the text to register
    const char* Result;  // what the command hands the widgets ("" none)
    const char* List;    // after the step
    const char* Caption;
    bool Changed;
    std::int32_t SearchIndex;
};

struct Scenario {
    const char* Name;
    std::vector<Step> Steps;
};

std::string RunStep(TListCommands& c, const Step& s)
{
    switch (s.Op) {
        case TOp::Enter:
        case TOp::Repeat:
            return c.Enter(s.Op == TOp::Enter, PlainFind(s.Text)).value_or("");
        case TOp::Register:
            return c.Register(s.Text) ? s.Text : "";
        case TOp::TakeBack: {  // as the window does: only what the panel shows
            const std::optional<std::string_view> top = c.Top();
            if (!top) return "";
            const std::string taken(*top);
            c.TakeTop();
            return taken;
        }
        case TOp::Cleared:
            c.TextCleared();
            return "";
        case TOp::Choose:  // the candidate at the index the text gives
            return c.Choose(std::stoi(s.Text)).value_or("");
    }
    return "";
}

TEST(ListCommands, SequencesOfCommands)
{
    const Scenario scenarios[] = {
        {"Enter finds, moves to the top, and Enter again steps on",
         {{TOp::Enter, "ap", "apple", "apple|kiwi|apricot", "apple", true, 0},
          {TOp::Repeat, "ap", "apricot", "apricot|apple|kiwi", "apricot", true, 1},
          {TOp::Repeat, "ap", "", "apricot|apple|kiwi", "apricot", true, 2},
          {TOp::Enter, "ap", "apricot", "apricot|apple|kiwi", "apricot", true, 0}}},
        {"a search that finds nothing changes nothing",
         {{TOp::Enter, "zz", "", "kiwi|apple|apricot", "", false, 0}}},
        {"PageUp registers, also a text already there; PageDown takes the top back",
         {{TOp::Register, "kiwi", "kiwi", "kiwi|kiwi|apple|apricot", "kiwi", true, 0},
          {TOp::TakeBack, "", "kiwi", "kiwi|apple|apricot", "", true, 0},
          {TOp::TakeBack, "", "", "kiwi|apple|apricot", "", true, 0}}},
        {"a chosen candidate is what Enter found there; Enter again steps on",
         {{TOp::Choose, "2", "apricot", "apricot|kiwi|apple", "apricot", true, 2},
          {TOp::Repeat, "ap", "", "apricot|kiwi|apple", "apricot", true, 3},
          {TOp::Choose, "3", "", "apricot|kiwi|apple", "apricot", true, 3}}},
        {"an emptied edit box empties the panel; the list stays",
         {{TOp::Enter, "KIWI", "kiwi", "kiwi|apple|apricot", "kiwi", true, 0},
          {TOp::Cleared, "", "", "kiwi|apple|apricot", "", true, 0},
          {TOp::TakeBack, "", "", "kiwi|apple|apricot", "", true, 0}}},
    };
    for (const Scenario& sc : scenarios) {
        TListCommands c;
        c.SetEntries(ListOf("kiwi\r\napple\r\napricot\r\n"));
        for (std::size_t i = 0; i < sc.Steps.size(); ++i) {
            const Step& s = sc.Steps[i];
            SCOPED_TRACE(std::string(sc.Name) + ", step " + std::to_string(i + 1));
            EXPECT_EQ(RunStep(c, s), s.Result);
            EXPECT_EQ(All(*c.Entries()), s.List);
            EXPECT_EQ(c.Caption(), s.Caption);
            EXPECT_EQ(c.Changed(), s.Changed);
            EXPECT_EQ(c.SearchIndex(), s.SearchIndex);
        }
    }
}

TEST(ListCommands, FieldsOfTheCaptionInTurn)
{
    TListCommands c;
    c.SetEntries(ListOf("x\r\n"));
    EXPECT_FALSE(c.NextField());  // nothing shown
    c.Register("tel, \"a b\" 03");
    const std::vector<std::string> expected = {"tel", "a b", "03", "tel"};
    for (const std::string& field : expected) EXPECT_EQ(c.NextField().value_or("?"), field);
    c.Register("other");  // another caption starts at its first field again
    EXPECT_EQ(c.NextField().value_or("?"), "other");
    EXPECT_EQ(c.NextField().value_or("?"), "other");
    c.Register("   ");  // blanks only: no field
    EXPECT_FALSE(c.NextField());
}

TEST(ListCommands, WithoutAListNothingChanges)
{
    TListCommands c;
    EXPECT_FALSE(c.Enter(true, PlainFind("a")));
    EXPECT_FALSE(c.Register("a"));
    EXPECT_FALSE(c.Top());
    c.TakeTop();
    EXPECT_FALSE(c.Changed());
    EXPECT_EQ(c.Caption(), "");
}

// A repeat never steps past the largest index.
TEST(ListCommands, TheSearchIndexStopsAtItsLargestValue)
{
    TListCommands c;
    c.SetEntries(ListOf("a\r\n"));
    std::int32_t seen = -1;
    const auto find = [&seen](const TLightStrings&, std::int32_t start) {
        seen = start;
        return std::optional<TEntryHit>{};
    };
    c.Enter(true, find);
    EXPECT_EQ(seen, 0);
    for (int i = 0; i < 3; ++i) c.Enter(false, find);
    EXPECT_EQ(seen, 3);
}

// The candidates of a text are the entries that Enter after Enter shows on
// the same list, in that order, whatever the slices they are found in.
TEST(ListCommands, CandidatesAreWhatEnterAfterEnterShows)
{
    std::string text;
    for (int i = 0; i < 40; ++i) text += (i % 3 ? "apple" : "kiwi") + std::to_string(i) + "\r\n";
    const struct {
        const char* Text;
        TSearchKind Kind;
    } queries[] = {{"ap", {TSearchMode::Plain, false}},
                   {"KIWI", {TSearchMode::Plain, false}},
                   {"i[0-9]$", {TSearchMode::Pattern, false}},
                   {"(ｋｉ|pp)le?", {TSearchMode::Pattern, true}},
                   {"none", {TSearchMode::Plain, false}}};
    for (const auto& q : queries) {
        SCOPED_TRACE(q.Text);
        TCandidateSearch candidates;
        candidates.Start(q.Text, q.Text, q.Kind);
        TLightStrings list;
        list.SetText(text);
        while (!candidates.Step(list, 7)) {
        }
        std::vector<std::string> listed;
        for (const TEntryHit& hit : candidates.Hits()) listed.push_back(list.Get(hit.Index));

        TListCommands c;
        c.SetEntries(ListOf(text.c_str()));
        TAWKStr engine;
        TSearch search(engine);
        search.Assign(q.Text, q.Kind, nullptr);
        const TListCommands::TFind find = [&search](const TLightStrings& l, std::int32_t start) {
            return search.Find(l, start);
        };
        std::vector<std::string> shown;
        for (bool first = true; shown.size() < TCandidateSearch::MaxCandidates; first = false) {
            const std::optional<std::string> found = c.Enter(first, find);
            if (!found) break;
            shown.push_back(*found);
        }
        EXPECT_EQ(listed, shown);
    }
}

}  // namespace
