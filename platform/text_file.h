// Text files of the data-file kind.
//
// Reading: `TextFileReader` hands on the file's data, which ends at the
// first byte 26 (Ctrl+Z). It reads until the system reports the end of the
// file, whatever size the file claimed (a pipe claims 0), and tells whether
// anything but line ends followed that byte: the old end-of-file mark alone
// is no loss, anything else after it is data that the list does not hold.
// The line rules (a CR ends a line, an LF right after it belongs to the
// break) are the entry list's, which parses the data in place.
//
// Writing: every line is followed by CR LF. `TextFileWriter` never writes
// into the target file itself: it writes a temporary file in the same
// directory and `Commit` flushes it to disk and renames it over the target
// in one step, so the target holds either its old or its new content and
// never a mix. A target that is no regular file is never replaced. Given
// the version of the file as it was read (its stamp and the digest of its
// bytes), `Commit` first checks that the target still holds those bytes: a
// stamp as it was needs no more; a stamp that differs in anything (a touch,
// the same bytes written again, a rename over it) has the target's bytes
// compared by their digest. Other bytes are an outside edit: the new
// content goes beside the target (`SideFileName`, a free name always found
// while the folder takes new files) and the target is left as the other
// writer left it.
// The new file keeps the old one's mode, owner and group as far as the
// process may; a new target is private (see file_access.h). A writer
// destroyed without `Commit` removes its temporary file and leaves the
// target untouched; a commit also removes the temporary files that killed
// writers of the same target left behind. Every fault raises EInOutError.
// Tests: tests/platform/test_text_file.cpp.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exception.h"
#include "file_access.h"

// The digest of a file's bytes (128-bit XXH3): two files whose digests are
// equal hold the same bytes, for all that a save has to tell.
struct TFileDigest {
    std::uint64_t High = 0, Low = 0;
    bool operator==(const TFileDigest&) const = default;
};
// A file as it was read or written: which file, and its bytes' digest.
struct TFileVersion {
    TFileStamp Stamp;
    TFileDigest Digest;
};

// The digest of bytes given in parts.
class TDigester {
public:
    TDigester();
    ~TDigester();
    TDigester(const TDigester&) = delete;
    TDigester& operator=(const TDigester&) = delete;
    void Add(const char* bytes, std::size_t n) noexcept;
    TFileDigest Digest() const noexcept;  // of all bytes added so far

private:
    struct TDigestState* FState;  // text_file.cpp's
};

// The writer's buffer: a save of a large list then costs few system calls,
// each of which takes the file's locks in the kernel.
inline constexpr std::size_t TextFileWriteBufferSize = 65536;

class TextFileReader {
public:
    // Raises EInOutError when the file cannot be opened or is not of `kinds`.
    explicit TextFileReader(std::string fileName, TFileKinds kinds = TFileKinds::RegularOnly);
    ~TextFileReader();
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    // The size the file claimed when it was opened (0 for a pipe).
    std::uint64_t FileSize() const noexcept { return static_cast<std::uint64_t>(FStamp.Size); }
    // The file as it was when it was opened.
    const TFileStamp& Stamp() const noexcept { return FStamp; }
    // The stamp and the digest of every byte read so far (the data and
    // whatever `MoreAfterEnd` read after it): the whole file's once the
    // data ended at its end, or `MoreAfterEnd` returned false.
    TFileVersion Version() const;
    // Reads up to `n` bytes (n > 0) of the data straight into `dst`; 0 only
    // at the end of the data (a Ctrl+Z or the end of the file).
    std::size_t ReadData(char* dst, std::size_t n);  // raises EInOutError
    // After the end of the data: whether anything but CR and LF followed
    // its Ctrl+Z. Reads the rest of the file to tell.
    bool MoreAfterEnd();  // raises EInOutError

private:
    std::string FFileName;
    int FFd = -1;
    TFileStamp FStamp;
    TDigester FRead;          // the bytes read
    bool FEnded = false;      // byte 26 seen: nothing more is data
    bool FMoreAfter = false;  // bytes other than line ends seen after it
};

class TextFileWriter {
public:
    // `loaded`: the target as its content was read, to keep an edit made
    // since from being overwritten. Raises EInOutError when the target may
    // not be replaced (no write permission, no regular file and no `loaded`
    // to go beside).
    explicit TextFileWriter(std::string fileName,
                            std::optional<TFileVersion> loaded = std::nullopt);
    ~TextFileWriter();  // without Commit: removes the temporary file
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    void WriteLine(std::string_view line);  // line + CR LF
    void Write(std::string_view bytes);     // raw bytes

    struct TCommitted {
        std::string File;      // the file now holding the content
        bool Beside = false;   // the target had changed: File is a side file
        TFileVersion Version;  // of File, as written
    };
    TCommitted Commit();  // flush, sync, rename over the target or beside it

private:
    void FlushBuffer();
    void Emit(std::string_view bytes);
    bool TargetChanged() const;
    std::string MoveBeside();
    std::string FFileName;  // the target, symlinks resolved
    std::string FTempName;
    std::optional<TFileVersion> FLoaded;
    TDigester FWritten;
    int FFd = -1;
    char FBuf[TextFileWriteBufferSize];
    std::size_t FLen = 0;
};

// The side-file names tried for one second of the clock, and the seconds
// tried after the current one, before a save gives up: then the folder
// takes no new files, or holds ten thousand side files of one target.
inline constexpr int SideFileNamesPerSecond = 100;
inline constexpr int SideFileSeconds = 100;

// The name beside `target` for content that could not replace it because
// it changed meanwhile: "q_data.txt" -> "q_data.conflict-20250102-153045.txt"
// (local time), with "-2", "-3", ... after the time when that name is taken.
std::string SideFileName(const std::string& target, std::time_t when, int attempt);
// The side files of `target` that lie beside it (names as `SideFileName`
// makes them, regular files only), oldest name first.
std::vector<std::string> SideFilesOf(const std::string& target);

// Whether `path` and `other` (symlinks resolved) name the same entry of
// the same folder, whether or not it exists.
bool NamesSameEntry(const std::string& path, const std::string& other);
// Whether `path` (symlinks resolved) names a file that writes of `target`
// make beside it: one of its temporary files or side files, existing or not.
bool IsMadeBesideBy(const std::string& path, const std::string& target);

// The digest of the regular file at `path`, read to its end; none when it
// cannot be read.
std::optional<TFileDigest> DigestOfFile(const std::string& path);

// Makes sure the data file exists: a missing file is created empty (and
// private); an existing file is never opened. Raises EInOutError.
void EnsureTextFileExists(const std::string& fileName);

// Removes the temporary files that writers of `target` left behind when
// they were killed: those of processes that no longer exist. A live
// writer's file is left alone.
void RemoveStaleTemporaries(const std::string& target);

// The whole content of a file of `kinds` (by default a regular file) of at
// most `limit` bytes, or raises EInOutError (also for a larger file, read no
// further than the limit).
std::string ReadWholeFile(const std::string& fileName, std::uint64_t limit = UINT64_MAX,
                          TFileKinds kinds = TFileKinds::RegularOnly);
// Replaces the file's content safely (temporary file, sync, rename).
void WriteWholeFile(const std::string& fileName, std::string_view bytes);
// Writes all of `bytes` to the open file `fd` (a pipe, a device, standard
// output), as the system takes them in parts; raises EInOutError naming
// `name`.
void WriteAll(int fd, std::string_view bytes, const std::string& name);
