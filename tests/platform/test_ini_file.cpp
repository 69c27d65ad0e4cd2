/*
 * Checks how integer settings are parsed from INI text and how they survive a round trip through a
 * file. A table drives ParseIniInteger directly, while the fixture tests run TIniFile on files in
 * a temporary directory. There, ReadInteger gives the stored number or the caller's default,
 * WriteInteger sets values, and UpdateFile must come before the bytes on disk are compared.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "temp_dir.h"

namespace {

TEST(IniInteger, Syntax)
{
    // Hexadecimal takes no sign and is read as a 32-bit pattern, so $FFFFFFFF gives -1 while
    // $100000000 is refused. Decimal must fit a signed int: 2147483647 passes, 2147483648 does
    // not.
    struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"194", true, 194},
        {"-1", true, -1},
        {"+7", true, 7},
        {"0x20", true, 32},
        {"0X1f", true, 31},
        {"$20", true, 32},
        {"-$10", false, 0},
        {"+$10", false, 0},
        {"$FFFFFFFF", true, -1},
        {"-0x10", false, 0},
        {"0x", false, 0},
        {"0", true, 0},
        {"00", true, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"12a", false, 0},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483648", true, -2147483647 - 1},
        {"$100000000", false, 0},
        {" 42 ", true, 42},
        {"4 2", false, 0},
        {"\x82\xa0", false, 0},
    };
    for (const auto& c : cases) {
        int v = 0;
        EXPECT_EQ(ParseIniInteger(c.text, v), c.ok) << c.text;
        // What v holds after a refusal is left open.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

class IniFile : public ::testing::Test {
protected:
    TempDir temp;
    // Uses temp, so it must stay declared after it: members are initialized in declaration order.
    std::string path = temp.File("q_card.ini");
};

TEST_F(IniFile, MissingFileReadsDefaultsAndIsCreatedOnWrite)
{
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("setting", "top", -1), -1);
    ini.WriteInteger("setting", "top", 10);
    ini.WriteInteger("setting", "height", 47);
    ini.UpdateFile();
    EXPECT_EQ(ReadWholeFile(path), "[setting]\ntop=10\nheight=47\n");
}

TEST_F(IniFile, KeepsEveryOtherLineAndReplacesValuesInPlace)
{
    WriteWholeFile(path,
                   "; comment\r\n[other]\r\ntop=5\r\n\r\n[Setting]\r\nTOP=1\r\nwidth=abc\r\n"
                   "[more]\r\nx=y\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("setting", "top", -1), 1);  // case-insensitive
    EXPECT_EQ(ini.ReadInteger("setting", "width", -1), -1);
    EXPECT_EQ(ini.ReadInteger("setting", "left", -1), -1);
    ini.WriteInteger("setting", "top", 2);
    // A key new to its section goes after that section's last line, before [more], with the file's
    // CRLF ending.
    ini.WriteInteger("setting", "left", 3);
    ini.UpdateFile();
    EXPECT_EQ(ReadWholeFile(path),
              "; comment\r\n[other]\r\ntop=5\r\n\r\n[Setting]\r\nTOP=2\r\nwidth=abc\r\nleft=3\r\n"
              "[more]\r\nx=y\r\n");
}

TEST_F(IniFile, ALastLineWithoutABreakKeepsIt)
{
    WriteWholeFile(path, "[setting]\ntop=1\n[x]\ny=2");
    TIniFile ini(path);
    ini.WriteInteger("setting", "top", 5);
    ini.UpdateFile();
    EXPECT_EQ(ReadWholeFile(path), "[setting]\ntop=5\n[x]\ny=2");
}

TEST_F(IniFile, BinaryJunkReadsAsDefaults)
{
    std::string junk;
    // 7919 is odd, so the low byte runs through all 256 values every 256 steps, line breaks,
    // brackets and NUL included.
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xFF);
    WriteWholeFile(path, junk);
    TIniFile ini(path);
    for (const char* key : {"top", "height", "left", "width"})
        EXPECT_EQ(ini.ReadInteger("setting", key, -1), -1) << key;
    ini.WriteInteger("setting", "top", 4);
    ini.UpdateFile();
    // A second object reads the value back from disk, not from the first one's memory.
    TIniFile again(path);
    EXPECT_EQ(again.ReadInteger("setting", "top", -1), 4);
}

// A device, a FIFO or a file beyond the size bound is not read (nor waited
// for, nor read to the end of memory), and so never replaced either.
TEST_F(IniFile, OnlyASmallRegularFileIsRead)
{
    ASSERT_EQ(mkfifo(temp.File("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", temp.File("zero"));
    WriteWholeFile(temp.File("large"),
                   "[setting]\ntop=1\n" + std::string(TIniFile::MaxFileSize, ';'));
    for (const char* name : {"fifo", "zero", "large"}) {
        EXPECT_THROW(TIniFile{temp.File(name)}, EInOutError) << name;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(temp.File("fifo")));
    // The two setting lines take 16 bytes, so this file is exactly MaxFileSize long and still
    // accepted; "large" is 16 bytes over.
    WriteWholeFile(temp.File("bound"),
                   "[setting]\ntop=1\n" + std::string(TIniFile::MaxFileSize - 16, ';'));
    EXPECT_EQ(TIniFile(temp.File("bound")).ReadInteger("setting", "top", -1), 1);
}

TEST_F(IniFile, AnUnwritableLocationRaises)
{
    // Opening and writing a value must not throw here; the missing folder shows only in
    // UpdateFile.
    TIniFile ini(temp.File("missing/q_card.ini"));
    ini.WriteInteger("setting", "top", 1);
    EXPECT_THROW(ini.UpdateFile(), EInOutError);
}

}  // namespace
