#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "entries/side_files.h"
#include "platform/exception.h"
#include "platform/text_file.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const TLightStrings& list)
{
    std::string out;
    for (std::int32_t i = 0; i < list.Count(); ++i) out += std::string(list.View(i)) + "|";
    return out;
}

// The entries come in as the data file holds them: bytes that are no
// characters of code page 932 and NULs included, each new one once, after
// the list's own.
TEST(SideFiles, NewEntriesComeInByteForByte)
{
    TempDir temp;
    const std::string nul("x\0y", 3);
    WriteWholeFile(temp.File("a"), "apple\r\n\x85\x40\r\n" + nul + "\r\n");
    WriteWholeFile(temp.File("b"), "\x85\x40\r\nbanana\r\napple\r\n");
    TLightStrings list;
    list.Add("apple");
    EXPECT_EQ(BringInSideFiles(list, {temp.File("a"), temp.File("b")}), 3);
    EXPECT_EQ(Bytes(list), "apple|\x85\x40|" + nul + "|banana|");
}

// A side file that cannot be read whole brings nothing in, not even the
// files before it, and none is removed by the attempt.
TEST(SideFiles, OneUnreadableFileBringsNothingIn)
{
    TempDir temp;
    WriteWholeFile(temp.File("a"), "cherry\r\n");
    WriteWholeFile(temp.File("b"), "durian\r\n\x1a more\r\n");
    TLightStrings list;
    list.Add("apple");
    EXPECT_THROW(BringInSideFiles(list, {temp.File("a"), temp.File("b")}), EInOutError);
    EXPECT_THROW(BringInSideFiles(list, {temp.File("a"), temp.File("missing")}), EInOutError);
    EXPECT_EQ(Bytes(list), "apple|");
    EXPECT_TRUE(fs::exists(temp.File("a")) && fs::exists(temp.File("b")));
    RemoveSideFiles({temp.File("a"), temp.File("missing")});  // one already gone is no fault
    EXPECT_FALSE(fs::exists(temp.File("a")));
}

}  // namespace
