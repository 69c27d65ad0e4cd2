// Integer settings in an INI file.
//
// Sections and keys are matched without regard to ASCII case. Reading
// takes a value as a decimal integer, or as hexadecimal when it starts with
// "$", or, being longer than two characters, with "0x"/"0X"; a missing key
// or any other value (junk, out of range) gives the default. Writing keeps
// every other section, key, comment and line of the file exactly as it was,
// creates the file and the section when missing, and replaces the file
// safely (temporary file, sync, rename) in `UpdateFile`. Only a regular file
// of at most `MaxFileSize` bytes is read; any other raises, and so is never
// replaced either (a FIFO or a device is not even opened).
// Tests: tests/platform/test_ini_file.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TIniFile {
public:
    // A settings file holds a few short lines; this is far beyond any real
    // one and bounds what a file of junk costs.
    static constexpr std::uint64_t MaxFileSize = 65536;

    // Reads the file if it exists; a missing file is an empty one. A file
    // that cannot be read, is no regular file or is larger than MaxFileSize
    // raises EInOutError.
    explicit TIniFile(std::string fileName);

    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    void WriteInteger(std::string_view section, std::string_view key, int value);
    // Writes the changed lines back; raises EInOutError on a fault.
    void UpdateFile();

private:
    std::string FFileName;
    std::vector<std::string> FLines;  // without their line breaks
    bool FFinalBreak = true;          // the file ends with a line break (or is new)
    bool FCrLf = false;               // the file's lines end in CR LF; new lines follow it
};

// The integer syntax of the settings file; false for anything else.
bool ParseIniInteger(std::string_view text, int& value);
