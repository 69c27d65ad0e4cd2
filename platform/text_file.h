// Text files of the data-file kind.
//
// Reading: `TextFileReader` hands on the file's data, which ends at the
// first byte 26 (Ctrl+Z): nothing after it is ever read. The line rules
// (a CR ends a line, an LF right after it belongs to the break) are the
// entry list's, which parses the data in place.
//
// Writing: every line is followed by CR LF. `TextFileWriter` never writes
// into the target file itself: it writes a temporary file in the same
// directory and `Commit` flushes it to disk and renames it over the target
// in one step, so the target holds either its old or its new content and
// never a mix. A writer destroyed without `Commit` removes its temporary file
// and leaves the target untouched; a commit also removes the temporary files
// that writers of the same target which were killed left behind. Every
// fault raises EInOutError.
#pragma once

#include "exception.h"

#include <cstdint>
#include <string>
#include <string_view>

// The writer's buffer: a save of a large list then costs few system calls,
// each of which takes the file's locks in the kernel.
inline constexpr std::size_t TextFileWriteBufferSize = 65536;

class TextFileReader {
public:
    explicit TextFileReader(std::string fileName);  // raises EInOutError
    ~TextFileReader();
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    std::uint64_t FileSize() const;  // raises EInOutError
    // Reads up to `n` bytes of the data (which ends at a Ctrl+Z) straight
    // into `dst`; 0 at the end of the data.
    std::size_t ReadData(char* dst, std::size_t n);  // raises EInOutError

private:
    std::string FFileName;
    int FFd = -1;
    bool FEnded = false;  // byte 26 seen: nothing more is read
};

class TextFileWriter {
public:
    explicit TextFileWriter(std::string fileName);  // raises EInOutError
    ~TextFileWriter();  // without Commit: removes the temporary file
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    void WriteLine(std::string_view line);  // line + CR LF
    void Write(std::string_view bytes);     // raw bytes
    void Commit();  // flush, sync, rename over the target

private:
    void FlushBuffer();
    std::string FFileName;  // the target, symlinks resolved
    std::string FTempName;
    int FFd = -1;
    char FBuf[TextFileWriteBufferSize];
    std::size_t FLen = 0;
};

// Makes sure the data file exists: a missing file is created empty; an
// existing file is never modified (not even its modification time).
// Raises EInOutError.
void EnsureTextFileExists(const std::string& fileName);

// The whole content of a file, or raises EInOutError.
std::string ReadWholeFile(const std::string& fileName);
// Replaces the file's content safely (temporary file, sync, rename).
void WriteWholeFile(const std::string& fileName, std::string_view bytes);
