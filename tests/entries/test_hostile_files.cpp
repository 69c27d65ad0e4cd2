// Data files far beyond a personal list load, search and save without a
// crash and within a memory bound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "entries/light_strings.h"
#include "platform/text_file.h"
#include "sanitizer.h"
#include "temp_dir.h"

namespace {

// Bounds on resident memory hold only outside a sanitizer build.
constexpr bool MemoryIsMeasurable = !SanitizerBuild;

// Resident memory of this process in bytes.
std::size_t Resident()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

class HostileFile : public ::testing::Test {
protected:
    // Loads, searches for a text that is not there, saves and reloads; the
    // saved file equals the original. Returns the memory the load took.
    std::size_t RoundTrip(const std::string& bytes)
    {
        WriteWholeFile(path, bytes);
        const std::size_t before = Resident();
        TLightStrings l;
        l.LoadFromFile(path);
        const std::size_t used = Resident() - std::min(before, Resident());
        std::int32_t index = 0, pos = 1;
        EXPECT_FALSE(
            l.FindText("\x1b"
                       "absent",
                       index, pos));
        EXPECT_EQ(index, l.Count());
        l.SaveToFile(path);
        EXPECT_TRUE(ReadWholeFile(path) == bytes) << "the saved file differs";
        return used;
    }
    TempDir temp;
    std::string path = temp.File("q_data.txt");
};

TEST_F(HostileFile, AHundredMegabytesStayBelowThreeTimesTheirSize)
{
    std::string bytes;
    bytes.reserve(100u << 20);
    for (int i = 0; bytes.size() < (100u << 20); ++i)
        bytes += "entry " + std::to_string(i) + " \x93\x8c\x8b\x9e mail@example.jp 03-1234\r\n";
    std::size_t used = RoundTrip(bytes);
    if (MemoryIsMeasurable) {
        EXPECT_LT(used, 3 * bytes.size())
            << used / (1 << 20) << " MB for a file of " << bytes.size() / (1 << 20) << " MB";
    }
}

TEST_F(HostileFile, TwoMillionEmptyLines)
{
    std::string bytes;
    for (int i = 0; i < 2000000; ++i) bytes += "\r\n";
    std::size_t used = RoundTrip(bytes);
    // One slot per entry: nothing else grows with an empty line.
    if (MemoryIsMeasurable) {
        EXPECT_LT(used, std::size_t{2000000} * 24 + bytes.size() + (8u << 20));
    }
}

TEST_F(HostileFile, BinaryBytesAndBrokenDoubleByteSequences)
{
    std::string bytes;
    for (int i = 0; i < 200000; ++i) {
        char c = static_cast<char>((i * 131) & 0xFF);
        if (c == '\r' || c == '\x1a') c = '\x81';  // the format's own bytes
        bytes += c;
        if (i % 97 == 0) bytes += "\x82\r\n";  // a lead byte right before the break
    }
    bytes += "\r\n";
    RoundTrip(bytes);
}

}  // namespace
