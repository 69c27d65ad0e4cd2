#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>

#include "entries/light_strings.h"
#include "entries/list_transfer.h"
#include "platform/exception.h"
#include "platform/text_file.h"
#include "temp_dir.h"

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

// Many lines at once (a text of short lines, far beyond the first guess of
// its line count; an import appended) take every line, and leave the
// growth of one entry at a time as it was.
TEST(LightStrings, ManyLinesAtOnceKeepTheOneEntryGrowth)
{
    std::string text;
    for (int i = 0; i < 5000; ++i) text += std::to_string(i % 10) + "\n";
    TLightStrings lines;
    lines.SetText(text);
    ASSERT_EQ(lines.Count(), 5000);
    EXPECT_EQ(lines.Get(4999), "9");
    EXPECT_EQ(lines.Capacity(), 5000);

    TLightStrings list;
    list.Add("3");
    list.Add("held");
    ASSERT_EQ(list.Capacity(), 32);
    EXPECT_EQ(AppendNewEntries(list, lines), 9);  // "3" is held; the rest repeat
    EXPECT_EQ(list.Count(), 11);
    EXPECT_EQ(list.Get(2), "0");
    EXPECT_EQ(list.Get(10), "9");
    EXPECT_EQ(list.Capacity(), 32);  // the reserve for 5,002 went again
    for (int i = 0; i < 22; ++i) list.Add("x");
    EXPECT_EQ(list.Capacity(), 64);
}

TEST(LightStrings, LineText)
{
    const struct {
        const char* text;
        Entries entries;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},     {"a\nb", {"a", "b"}}, {"a\rb\r", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},     {"\r\n", {""}},       {"", {}},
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

// Every entry, empty ones too, however it came in, is followed by its zero
// byte and padding up to ReadPadding bytes, which a search may read: the
// bytes are read here, and the sanitizer build fails on a read past them
// (an empty slot once viewed a one-byte literal).
TEST(LightStrings, EveryEntryIsFollowedByItsPadding)
{
    TLightStrings l;
    l.SetText("a\r\n\r\nbc\r\n");
    l.Add("");
    l.Add("xyz");
    l.Insert(0, "");
    l.SetCount(l.Count() + 2);  // empty slots
    for (std::int32_t i = 0; i < l.Count(); ++i) {
        const std::string_view e = l.View(i);
        EXPECT_EQ(e.data()[e.size()], '\0') << i;
        volatile char read = 0;
        for (std::size_t k = 0; k < TLightStrings::ReadPadding; ++k) read = e.data()[e.size() + k];
        static_cast<void>(read);
    }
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
        {"a\"b,c", {"a", "b", "c"}},        // a quotation mark always ends an item
        {"\"a\"\"b\"", {"a", "b"}},         // a doubled mark is no escape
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
        {"a\r\n\x1a", {"a"}, "a\r\n"},
        {"a\r\nb\x1a\r\n", {"a", "b"}, "a\r\nb\r\n"},
        {"\r\n", {""}, "\r\n"},
        {"a\rb", {"a", "b"}, "a\r\nb\r\n"},
        {"\x82\r\n\x82", {"\x82", "\x82"}, "\x82\r\n\x82\r\n"},  // lone lead bytes are bytes
        {"", {}, ""},
        {std::string("\0x\0\r\n\x82", 6),
         {std::string("\0x\0", 3), "\x82"},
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

// A save hands its lines on in chunks of 1 MB, copying each entry 16 bytes
// at a time: entries of every length up to 40 across several chunk ends,
// entries added one by one among the loaded ones, empty ones, and entries
// that fill a chunk to its last byte or just past it.
TEST_F(DataFile, SavesEveryLineAcrossTheChunkEnds)
{
    const std::size_t chunk = std::size_t{1} << 20;
    Entries lines;
    std::string text;
    for (std::size_t i = 0, size = 0; size < 3 * chunk; ++i) {
        lines.push_back(std::string(i % 41, static_cast<char>('a' + i % 26)));
        size += lines.back().size() + 2;
    }
    for (std::size_t n : {chunk - 2, chunk - 1, chunk, std::size_t{0}, chunk - 3})
        lines.push_back(std::string(n, 'q'));
    for (const std::string& line : lines) text += line + "\r\n";
    WriteWholeFile(path, text);
    TLightStrings l;
    l.LoadFromFile(path);
    for (std::int32_t at : {0, 5000, 40000}) {
        l.Insert(at, std::string(static_cast<std::size_t>(at % 37), 'n'));
        lines.insert(lines.begin() + at, std::string(static_cast<std::size_t>(at % 37), 'n'));
    }
    l.SaveToFile(path);
    std::string want;
    for (const std::string& line : lines) want += line + "\r\n";
    EXPECT_TRUE(ReadWholeFile(path) == want);
}

TEST_F(DataFile, AMissingFileRaisesAndMarksTheLoadIncomplete)
{
    TLightStrings l;
    l.Add("kept?");
    EXPECT_THROW(l.LoadFromFile(path), EInOutError);
    EXPECT_FALSE(l.LoadComplete());
    EXPECT_EQ(l.Count(), 0);
}

// The list ends at the first Ctrl+Z. Anything after it but line ends is
// data the list lacks: the load says so, keeps what it read and is not
// complete, so that the list is not written back over the file.
TEST_F(DataFile, DataAfterACtrlZIsReported)
{
    const struct {
        std::string bytes;
        Entries entries;
        bool complete;
    } cases[] = {
        {"a\r\nb\x1a"
         "c\r\n",
         {"a", "b"},
         false},
        {"\x1a"
         "abc",
         {},
         false},
        {"a\r\n\x1a\r\nd\r\n", {"a"}, false},
        {"a\r\nb\x1a", {"a", "b"}, true},
        {"a\r\n\x1a\r\n\r\n", {"a"}, true},
    };
    for (const auto& c : cases) {
        WriteWholeFile(path, c.bytes);
        TLightStrings l;
        try {
            l.LoadFromFile(path);
            EXPECT_TRUE(c.complete) << testing::PrintToString(c.bytes);
        } catch (const EInOutError& e) {
            EXPECT_FALSE(c.complete) << testing::PrintToString(c.bytes);
            EXPECT_NE(e.Message().find("Ctrl+Z"), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
        }
        EXPECT_EQ(All(l), c.entries) << testing::PrintToString(c.bytes);
        EXPECT_EQ(l.LoadComplete(), c.complete) << testing::PrintToString(c.bytes);
    }
}

// A pipe or a FIFO claims a size of 0: the load reads to the real end of
// the stream (a first byte alone was all it took before). The program's
// own files are regular files only: a FIFO is refused at once, writer or not.
TEST_F(DataFile, AStreamLoadsWholeAndAFifoIsNoDataFile)
{
    std::string bytes = "apple\r\nbanana\r\ncherry\r\n";
    Entries entries = {"apple", "banana", "cherry"};
    for (int i = 0; i < 30000; ++i) {  // several times a pipe's buffer
        entries.push_back("entry " + std::to_string(i));
        bytes += entries.back() + "\r\n";
    }
    const std::string fifo = temp.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(TLightStrings().LoadFromFile(fifo), EInOutError);
    for (const bool named : {false, true}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::thread writer([&] {
            const int out = named ? open(fifo.c_str(), O_WRONLY) : fds[1];
            for (std::size_t at = 0; at < bytes.size();) {
                const ssize_t w =
                    write(out, bytes.data() + at, std::min<std::size_t>(1000, bytes.size() - at));
                if (w <= 0) break;
                at += static_cast<std::size_t>(w);
            }
            close(out);
        });
        TLightStrings l;
        l.LoadFromFile(named ? fifo : "/dev/fd/" + std::to_string(fds[0]),
                       TFileKinds::AnyButDirectory);
        writer.join();
        close(fds[0]);
        if (named) close(fds[1]);
        EXPECT_EQ(All(l), entries) << (named ? "FIFO" : "pipe");
        EXPECT_TRUE(l.LoadComplete());
    }
}

// An edit made by another program since the load is never overwritten: the
// list goes to a side file, whose name the save returns. An unchanged file
// is replaced as always, also a second time; a list saved elsewhere is not
// checked against what it was loaded from.
TEST_F(DataFile, AnOutsideEditIsKept)
{
    WriteWholeFile(path, "apple\r\nbanana\r\n");
    TLightStrings l;
    l.LoadFromFile(path);
    l.Move(1, 0);
    EXPECT_EQ(l.SaveToFile(path), "");
    l.Move(1, 0);
    EXPECT_EQ(l.SaveToFile(path), "");
    EXPECT_EQ(ReadWholeFile(path), "apple\r\nbanana\r\n");

    WriteWholeFile(path, "apple\r\nbanana\r\ncherry\r\n");  // the other program
    l.Move(1, 0);
    const std::string side = l.SaveToFile(path);
    ASSERT_NE(side, "");
    EXPECT_EQ(ReadWholeFile(path), "apple\r\nbanana\r\ncherry\r\n");
    EXPECT_EQ(ReadWholeFile(side), "banana\r\napple\r\n");
    const std::string again = l.SaveToFile(path);  // still changed: another side file
    EXPECT_NE(again, side);
    EXPECT_EQ(ReadWholeFile(again), "banana\r\napple\r\n");
    EXPECT_EQ(l.SaveToFile(temp.File("copy.txt")), "");
    EXPECT_EQ(ReadWholeFile(temp.File("copy.txt")), "banana\r\napple\r\n");
}

TEST_F(DataFile, AFailedSaveLeavesTheOldFileByteIdentical)
{
    std::string old;
    for (int i = 0; i < 100; ++i) old += "old entry " + std::to_string(i) + "\r\n";
    WriteWholeFile(path, old);
    TLightStrings l;
    for (int i = 0; i < 10000; ++i)
        l.Add("a new entry that makes the file large " + std::to_string(i));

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
