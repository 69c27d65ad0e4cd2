#include "entries/light_strings.h"
#include "platform/exception.h"
#include "platform/text_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using Entries = std::vector<std::string>;

Entries All(const TLightStrings& l)
{
    Entries out;
    for (std::int32_t i = 0; i < l.Count(); ++i) out.push_back(l.Get(i));
    return out;
}

void Fill(TLightStrings& l, const Entries& e)
{
    for (const auto& s : e) l.Add(s);
}

const char* const IndexError = "インデックスがリストの範囲を超えています";

// Expects the index error and an unchanged list.
template <class F>
void ExpectIndexError(TLightStrings& l, F f)
{
    Entries before = All(l);
    std::int32_t capacity = l.Capacity();
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), IndexError);
    }
    EXPECT_EQ(All(l), before);
    EXPECT_EQ(l.Capacity(), capacity);
}

TEST(LightStrings, IndexFaultsRaiseAndChangeNothing)
{
    TLightStrings l;
    Fill(l, {"a", "b"});
    ExpectIndexError(l, [&] { l.Get(2); });
    ExpectIndexError(l, [&] { l.Get(-1); });
    ExpectIndexError(l, [&] { l.Delete(2); });
    ExpectIndexError(l, [&] { l.Insert(3, "x"); });
    ExpectIndexError(l, [&] { l.Insert(-1, "x"); });
    ExpectIndexError(l, [&] { l.SetCapacity(1); });
    ExpectIndexError(l, [&] { l.SetCapacity(TLightStrings::MaxListSize + 1); });
    ExpectIndexError(l, [&] { l.SetCount(-1); });
    ExpectIndexError(l, [&] { l.Move(0, 2); });
}

TEST(LightStrings, InsertDeleteAndMoveKeepOrder)
{
    TLightStrings l;
    Fill(l, {"a", "b", "c"});
    l.Insert(3, "d");  // Count appends
    l.Insert(0, "top");
    EXPECT_EQ(All(l), (Entries{"top", "a", "b", "c", "d"}));
    l.Delete(0);
    l.Delete(3);
    EXPECT_EQ(All(l), (Entries{"a", "b", "c"}));
    l.Move(2, 0);
    EXPECT_EQ(All(l), (Entries{"c", "a", "b"}));
    l.Move(0, 2);
    EXPECT_EQ(All(l), (Entries{"a", "b", "c"}));
    EXPECT_EQ(l.IndexOf("b"), 1);
    EXPECT_EQ(l.IndexOf("B"), -1);
}

TEST(LightStrings, InsertAndDeleteMoveReferencesNotBytes)
{
    TLightStrings l;
    Fill(l, {"first entry that is long enough", "second entry that is long enough"});
    const char* bytes = l.View(1).data();
    l.Insert(0, "new");
    EXPECT_EQ(l.View(2).data(), bytes);
    l.Delete(0);
    l.Move(1, 0);
    EXPECT_EQ(l.View(0).data(), bytes);
}

TEST(LightStrings, GrowsBy32AndTrimsAfterALoad)
{
    TLightStrings l;
    l.Add("x");
    EXPECT_EQ(l.Capacity(), 32);
    std::string text;
    for (int i = 0; i < 32; ++i) text += "line\r\n";
    l.SetText(text);
    EXPECT_EQ(l.Count(), 32);
    EXPECT_EQ(l.Capacity(), 32);
    l.Add("one more");
    EXPECT_EQ(l.Capacity(), 64);
    l.SetCount(70);
    EXPECT_EQ(l.Get(69), "");
    l.SetCount(1);
    EXPECT_EQ(l.Capacity(), 70);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Capacity(), 0);
}

TEST(LightStrings, LineText)
{
    const struct {
        const char* text;
        Entries entries;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}}, {"a\nb", {"a", "b"}},     {"a\rb\r", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}}, {"\r\n", {""}},           {"", {}},
        {"a\r\n\r\nb", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        TLightStrings l;
        l.SetText(c.text);
        EXPECT_EQ(All(l), c.entries) << testing::PrintToString(std::string(c.text));
    }
    TLightStrings l;
    Fill(l, {"a", "", "b"});
    EXPECT_EQ(l.GetText(), "a\r\n\r\nb\r\n");
    l.SetText(std::string("a\0b", 3));  // the text ends at a NUL
    EXPECT_EQ(All(l), Entries{"a"});
}

TEST(LightStrings, TextsMayComeFromTheListItself)
{
    TLightStrings l;
    l.SetText("abc\r\ndef,ghi\r\n");
    l.SetText(l.View(1));
    EXPECT_EQ(All(l), Entries{"def,ghi"});
    l.SetCommaText(l.View(0));
    EXPECT_EQ(All(l), (Entries{"def", "ghi"}));
}

TEST(LightStrings, OwnCommaText)
{
    const struct {
        const char* text;
        Entries entries;
    } cases[] = {
        {"x y,\"a,b\",c", {"x y", "a,b", "c"}},
        {"a,,b,", {"a", "", "b"}},
        {"a\"b,c", {"a", "b", "c"}},  // a quotation mark always ends an item
        {"\"a\"\"b\"", {"a", "b"}},  // a doubled mark is no escape
        {"a\nb,c\rd", {"a\nb", "c", "d"}},  // CR ends an item like a comma
        {"", {}},
    };
    for (const auto& c : cases) {
        TLightStrings l;
        l.SetCommaText(c.text);
        EXPECT_EQ(All(l), c.entries) << c.text;
    }
    TLightStrings l;
    Fill(l, {"x y", "a,b", "c"});
    EXPECT_EQ(l.GetCommaText(), "\"x y\",\"a,b\",c");
    TLightStrings back;
    back.SetCommaText(l.GetCommaText());
    EXPECT_EQ(All(back), All(l));
    std::string big;
    for (int i = 0; i < 2000; ++i) big += "entry number " + std::to_string(i) + ",";
    big.pop_back();
    back.SetCommaText(big);
    EXPECT_EQ(back.Count(), 2000);
    EXPECT_EQ(back.GetCommaText().size(), big.size() + 2 * 2000);  // every entry quoted
}

TEST(LightStrings, Streams)
{
    TLightStrings l;
    Fill(l, {"a", "b"});
    std::stringstream s;
    l.SaveToStream(s);
    EXPECT_EQ(s.str(), "a\r\nb\r\n");
    std::stringstream in("skip\r\nc\r\nd");
    in.seekg(6);
    l.LoadFromStream(in);
    EXPECT_EQ(All(l), (Entries{"c", "d"}));
}

class DataFile : public ::testing::Test {
protected:
    TempDir temp;
    std::string path = temp.File("q_data.txt");
};

TEST_F(DataFile, LoadsAndSavesTheFormat)
{
    const struct {
        std::string bytes;
        Entries entries;
        std::string saved;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},
        {"a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
        {"a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"a\nb\n", {"a\nb\n"}, "a\nb\n\r\n"},
        {"a\r\nb\x1a" "c\r\n", {"a", "b"}, "a\r\nb\r\n"},
        {"\x1a" "abc", {}, ""},
        {"a\r\n\x1a", {"a"}, "a\r\n"},
        {"\r\n", {""}, "\r\n"},
        {"a\rb", {"a", "b"}, "a\r\nb\r\n"},
        {"\x82\r\n\x82", {"\x82", "\x82"}, "\x82\r\n\x82\r\n"},  // lone lead bytes are bytes
        {"", {}, ""},
        {std::string("\0x\0\r\n\x82", 6), {std::string("\0x\0", 3), "\x82"},
         std::string("\0x\0\r\n\x82\r\n", 8)},
    };
    for (const auto& c : cases) {
        WriteWholeFile(path, c.bytes);
        TLightStrings l;
        l.LoadFromFile(path);
        EXPECT_EQ(All(l), c.entries) << testing::PrintToString(c.bytes);
        EXPECT_EQ(l.Capacity(), l.Count());
        EXPECT_TRUE(l.LoadComplete());
        l.SaveToFile(path);
        EXPECT_EQ(ReadWholeFile(path), c.saved) << testing::PrintToString(c.bytes);
    }
}

TEST_F(DataFile, ALoadTrimsTheCapacityAndGrowthGoesOnBy32)
{
    std::string text;
    for (int i = 0; i < 32; ++i) text += "line\r\n";
    WriteWholeFile(path, text);
    TLightStrings l;
    l.LoadFromFile(path);
    EXPECT_EQ(l.Capacity(), 32);
    l.Add("one more");
    EXPECT_EQ(l.Capacity(), 64);
}

TEST_F(DataFile, BreaksAtEveryPlaceOfALongFile)
{
    // A CR LF split across any boundary a reader might have: every line
    // length from 8180 to 8200 bytes, one after another.
    std::string text;
    Entries lines;
    for (std::size_t n = 8180; n <= 8200; ++n) {
        lines.push_back(std::string(n, static_cast<char>('a' + n % 26)));
        text += lines.back() + "\r\n";
    }
    WriteWholeFile(path, text + "z");
    lines.push_back("z");
    TLightStrings l;
    l.LoadFromFile(path);
    EXPECT_EQ(All(l), lines);
}

TEST_F(DataFile, LongLinesAndNoBreakAtAllRoundTrip)
{
    std::string big(10 * 1024 * 1024, 'q');
    WriteWholeFile(path, big + "\r\n" + big);
    TLightStrings l;
    l.LoadFromFile(path);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.View(0), big);
    l.SaveToFile(path);
    EXPECT_EQ(ReadWholeFile(path), big + "\r\n" + big + "\r\n");
}

TEST_F(DataFile, AMissingFileRaisesAndMarksTheLoadIncomplete)
{
    TLightStrings l;
    l.Add("kept?");
    EXPECT_THROW(l.LoadFromFile(path), EInOutError);
    EXPECT_FALSE(l.LoadComplete());
    EXPECT_EQ(l.Count(), 0);
}

TEST_F(DataFile, AFailedSaveLeavesTheOldFileByteIdentical)
{
    std::string old;
    for (int i = 0; i < 100; ++i) old += "old entry " + std::to_string(i) + "\r\n";
    WriteWholeFile(path, old);
    TLightStrings l;
    for (int i = 0; i < 10000; ++i) l.Add("a new entry that makes the file large " + std::to_string(i));

    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = saved;
    low.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &low);
    EXPECT_THROW(l.SaveToFile(path), EInOutError);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1);
    EXPECT_THROW(l.SaveToFile(temp.File("gone/q_data.txt")), EInOutError);
}

}  // namespace
