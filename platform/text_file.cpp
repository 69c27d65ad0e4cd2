#include "platform/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/messages.h"
// The digest's code built in, inlined where it runs.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

constexpr char CR = 13, LF = 10, CtrlZ = 26;
// What is not done with a target that is no regular file.
const char* const ReplaceAction = PF_MsgNoReplace;

// The file that a write to `path` must replace: a symlink is followed, so
// that replacing the data file keeps the link and changes its target.
std::string ResolveTarget(const std::string& path)
{
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf) != nullptr) return buf;
    return path;  // a file that does not exist yet
}

std::string TempPrefixFor(const std::string& target)
{
    return "." + BaseNameOf(target) + ".tmp";
}

std::string TempNameFor(const std::string& target)
{
    static std::mt19937_64 rng{std::random_device{}()};
    return DirectoryOf(target) + "/" + TempPrefixFor(target) + std::to_string(::getpid()) + "." +
           std::to_string(rng() % 1000000000);
}

// The process id in a temporary file's name ("<prefix><pid>.<n>"), or 0.
long WriterOf(std::string_view rest)
{
    auto dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0) return 0;
    long pid = 0;
    for (char c : rest.substr(0, dot)) {
        if (c < '0' || c > '9' || pid > 100000000) return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

bool OnlyLineEnds(const char* p, std::size_t n)
{
    return std::all_of(p, p + n, [](char c) { return c == CR || c == LF; });
}

// Renames `from` to `to` unless `to` exists (false, errno EEXIST). Where
// the file system cannot promise that in the rename itself, it looks first.
bool MoveIfFree(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::access(to.c_str(), F_OK) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::size_t ReadRetrying(int fd, char* dst, std::size_t n, const std::string& name)
{
    while (true) {
        ssize_t r = ::read(fd, dst, n);
        if (r >= 0) return static_cast<std::size_t>(r);
        if (errno != EINTR) throw EInOutError(name, errno);
    }
}

// The most a reader reads in one call: each part is digested while it is
// still in the cache.
constexpr std::size_t ReadPiece = std::size_t{256} << 10;

// Reads as ReadRetrying does, in parts of at most ReadPiece bytes, each
// digested; a part shorter than asked for (the end, or a stream that has no
// more for now) ends the read.
std::size_t ReadDigesting(int fd, char* dst, std::size_t n, const std::string& name,
                          TDigester& digest)
{
    std::size_t got = 0;
    while (got < n) {
        const std::size_t want = std::min(n - got, ReadPiece);
        std::size_t k = 0;
        try {
            k = ReadRetrying(fd, dst + got, want, name);
        } catch (const EInOutError&) {
            if (got > 0) return got;  // the next read meets the fault again
            throw;
        }
        digest.Add(dst + got, k);
        got += k;
        if (k < want) break;
    }
    return got;
}

}  // namespace

// ---- digests --------------------------------------------------------------

struct TDigestState {
    XXH3_state_t State;
};

TDigester::TDigester() : FState(new TDigestState)
{
    XXH3_INITSTATE(&FState->State);
    XXH3_128bits_reset(&FState->State);
}

TDigester::~TDigester()
{
    delete FState;
}

void TDigester::Add(const char* bytes, std::size_t n) noexcept
{
    if (n > 0) XXH3_128bits_update(&FState->State, bytes, n);
}

TFileDigest TDigester::Digest() const noexcept
{
    const XXH128_hash_t h = XXH3_128bits_digest(&FState->State);
    return {h.high64, h.low64};
}

std::optional<TFileDigest> DigestOfFile(const std::string& path)
{
    try {
        TextFileReader reader(path);
        std::vector<char> buf(ReadPiece);
        while (reader.ReadData(buf.data(), buf.size()) > 0) {
        }
        reader.MoreAfterEnd();  // the bytes after a Ctrl+Z are the file's too
        return reader.Version().Digest;
    } catch (const EInOutError&) {
        return std::nullopt;
    }
}

// ---- TextFileReader -------------------------------------------------------

TextFileReader::TextFileReader(std::string fileName, TFileKinds kinds)
    : FFileName(std::move(fileName))
{
    struct stat st {};
    FFd = OpenForReading(FFileName, kinds, st);
    FStamp = StampOf(st);
}

TextFileReader::~TextFileReader()
{
    if (FFd >= 0) ::close(FFd);
}

TFileVersion TextFileReader::Version() const
{
    return {FStamp, FRead.Digest()};
}

std::size_t TextFileReader::ReadData(char* dst, std::size_t n)
{
    // A read of 0 bytes would return 0, which means the end of the data.
    if (n == 0) throw Exception("TextFileReader::ReadData: a read of no bytes");
    if (FEnded) return 0;
    const std::size_t k = ReadDigesting(FFd, dst, n, FFileName, FRead);
    if (const void* z = std::memchr(dst, CtrlZ, k)) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(z) - dst);
        FEnded = true;
        FMoreAfter = !OnlyLineEnds(dst + at + 1, k - at - 1);
        return at;
    }
    return k;
}

bool TextFileReader::MoreAfterEnd()
{
    char buf[65536];
    while (FEnded && !FMoreAfter) {
        const std::size_t k = ReadDigesting(FFd, buf, sizeof buf, FFileName, FRead);
        if (k == 0) break;
        FMoreAfter = !OnlyLineEnds(buf, k);
    }
    return FMoreAfter;
}

// ---- TextFileWriter -------------------------------------------------------

TextFileWriter::TextFileWriter(std::string fileName, std::optional<TFileVersion> loaded)
    : FFileName(ResolveTarget(fileName)), FLoaded(loaded)
{
    // The new file gets the old one's permissions, owner and group; a file
    // that did not exist is private. A file that may not be written is not
    // replaced either, nor is anything but a regular file, unless the
    // content is to go beside it.
    struct stat st {};
    const bool exists = ::stat(FFileName.c_str(), &st) == 0;
    const bool regular = exists && S_ISREG(st.st_mode);
    if (exists && !regular && !FLoaded) RaiseNotRegular(fileName, st.st_mode, ReplaceAction);
    if (regular && ::access(FFileName.c_str(), W_OK) != 0) throw EInOutError(fileName, errno);
    for (int attempt = 0; attempt < 16 && FFd < 0; ++attempt) {
        FTempName = TempNameFor(FFileName);
        FFd = CreatePrivateFile(FTempName, O_WRONLY);
        if (FFd < 0 && errno != EEXIST) throw EInOutError(fileName, errno);
    }
    if (FFd < 0) throw EInOutError(fileName, EEXIST);
    if (regular) {
        KeepOwner(FFd, st);
        ::fchmod(FFd, st.st_mode & 07777);  // after the owner, which may clear bits
    }
}

TextFileWriter::~TextFileWriter()
{
    if (FFd >= 0) {
        ::close(FFd);
        ::unlink(FTempName.c_str());
    }
}

void TextFileWriter::Emit(std::string_view bytes)
{
    WriteAll(FFd, bytes, FFileName);
    FWritten.Add(bytes.data(), bytes.size());
}

void TextFileWriter::FlushBuffer()
{
    Emit({FBuf, FLen});
    FLen = 0;
}

void TextFileWriter::Write(std::string_view bytes)
{
    if (bytes.empty()) return;  // an empty view may carry no pointer at all
    if (bytes.size() >= sizeof FBuf - FLen) {
        FlushBuffer();
        if (bytes.size() >= sizeof FBuf) {
            Emit(bytes);
            return;
        }
    }
    std::memcpy(FBuf + FLen, bytes.data(), bytes.size());
    FLen += bytes.size();
}

void TextFileWriter::WriteLine(std::string_view line)
{
    if (line.size() + 2 <= sizeof FBuf - FLen) {  // the common case: one copy
        if (!line.empty()) std::memcpy(FBuf + FLen, line.data(), line.size());
        FLen += line.size();
        FBuf[FLen++] = CR;
        FBuf[FLen++] = LF;
        return;
    }
    Write(line);
    Write("\r\n");
}

// Whether the target no longer holds the bytes that were read. A stamp as
// it was is the file as it was; any other stamp has its bytes looked at, as
// a touch or the same bytes written again change the stamp alone. A target
// that is gone is no change: there is nothing to overwrite.
bool TextFileWriter::TargetChanged() const
{
    if (!FLoaded) return false;
    const std::optional<TFileStamp> now = StampOfPath(FFileName);
    if (!now || *now == FLoaded->Stamp) return false;
    return DigestOfFile(FFileName) != FLoaded->Digest;
}

TextFileWriter::TCommitted TextFileWriter::Commit()
{
    FlushBuffer();
    if (::fsync(FFd) != 0) throw EInOutError(FFileName, errno);
    struct stat written {};
    ::fstat(FFd, &written);
    int fd = FFd;
    FFd = -1;
    // From here on the temporary file is removed on every fault.
    auto fail = [this](const std::string& name, int e) {
        ::unlink(FTempName.c_str());
        throw EInOutError(name, e);
    };
    if (::close(fd) != 0) fail(FFileName, errno);
    TCommitted done{FFileName, false, {StampOf(written), FWritten.Digest()}};
    // The check and the rename are two steps: an edit landing between them
    // is overwritten. The window between them is a few system calls.
    struct stat target {};
    if (TargetChanged()) {
        done.File = MoveBeside();
        done.Beside = true;
    } else if (::stat(FFileName.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        ::unlink(FTempName.c_str());
        RaiseNotRegular(FFileName, target.st_mode, ReplaceAction);
    } else if (::rename(FTempName.c_str(), FFileName.c_str()) != 0) {
        fail(FFileName, errno);
    } else {
        // The rename itself moves the change time; a file that is no longer
        // this one keeps the stamp of what was written, which matches no
        // file.
        const std::optional<TFileStamp> now = StampOfPath(FFileName);
        if (now && now->Device == done.Version.Stamp.Device &&
            now->Inode == done.Version.Stamp.Inode)
            done.Version.Stamp = *now;
    }
    RemoveStaleTemporaries(FFileName);
    // Make the rename itself durable.
    int dir = ::open(DirectoryOf(FFileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return done;
}

// Renames the temporary file to the first free side name of the target,
// never over an existing file: the names of this second, then those of
// the seconds after it.
std::string TextFileWriter::MoveBeside()
{
    const std::time_t now = std::time(nullptr);
    for (int second = 0; second <= SideFileSeconds; ++second)
        for (int attempt = 1; attempt <= SideFileNamesPerSecond; ++attempt) {
            const std::string side = SideFileName(FFileName, now + second, attempt);
            if (MoveIfFree(FTempName, side)) return side;
            if (errno != EEXIST) {
                const int e = errno;
                ::unlink(FTempName.c_str());
                throw EInOutError(side, e);
            }
        }
    ::unlink(FTempName.c_str());
    throw EInOutError(
        DirectoryOf(FFileName),
        PF_MsgNoSideFileHead + BaseNameOf(SideFileName(FFileName, now, 1)) + PF_MsgNoSideFile);
}

std::string SideFileName(const std::string& target, std::time_t when, int attempt)
{
    std::string base = BaseNameOf(target), extension;
    if (auto dot = base.rfind('.'); dot != std::string::npos && dot > 0) {
        extension = base.substr(dot);
        base.resize(dot);
    }
    std::tm local{};
    localtime_r(&when, &local);
    char time[32];
    std::strftime(time, sizeof time, "%Y%m%d-%H%M%S", &local);
    std::string name = base + ".conflict-" + time;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return DirectoryOf(target) + "/" + name + extension;
}

namespace {

// "q_data.txt" -> {"q_data.conflict-", ".txt"}: what a side file's name
// begins and ends with.
std::pair<std::string, std::string> SideNameParts(const std::string& target)
{
    std::string prefix = BaseNameOf(target), extension;
    if (auto dot = prefix.rfind('.'); dot != std::string::npos && dot > 0) {
        extension = prefix.substr(dot);
        prefix.resize(dot);
    }
    return {prefix + ".conflict-", extension};
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

}  // namespace

bool NamesSameEntry(const std::string& path, const std::string& other)
{
    const std::string a = ResolveTarget(path), b = ResolveTarget(other);
    return BaseNameOf(a) == BaseNameOf(b) && SameFile(DirectoryOf(a), DirectoryOf(b));
}

bool IsMadeBesideBy(const std::string& path, const std::string& target)
{
    const std::string file = ResolveTarget(path);
    const std::string resolved = ResolveTarget(target);
    if (!SameFile(DirectoryOf(file), DirectoryOf(resolved))) return false;
    const std::string name = BaseNameOf(file);
    const auto [prefix, extension] = SideNameParts(resolved);
    return name.starts_with(TempPrefixFor(resolved)) ||
           (name.starts_with(prefix) && name.ends_with(extension));
}

std::vector<std::string> SideFilesOf(const std::string& target)
{
    const std::string resolved = ResolveTarget(target);
    const std::string dir = DirectoryOf(resolved);
    const auto parts = SideNameParts(resolved);
    const std::string &prefix = parts.first, &extension = parts.second;
    std::vector<std::string> found;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return found;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name.size() <= prefix.size() + extension.size() || !name.starts_with(prefix) ||
            !name.ends_with(extension))
            continue;
        const std::string path = dir + "/" + std::string(name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(path);
    }
    ::closedir(d);
    // By the time in the name, then by the number after it ("…-153045",
    // "…-153045-2", "…-153045-10").
    const auto key = [&](const std::string& path) {
        const std::string_view stem =
            std::string_view(path).substr(0, path.size() - extension.size());
        const auto dash = stem.rfind('-');
        const std::string_view last = stem.substr(dash + 1);
        if (dash < dir.size() + 1 + prefix.size() + 9 || last.size() > 9)
            return std::pair(stem, 1L);  // no number: the first of its second
        return std::pair(stem.substr(0, dash), std::atol(std::string(last).c_str()));
    };
    std::sort(found.begin(), found.end(),
              [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
    return found;
}

// ---- whole files ----------------------------------------------------------

void WriteAll(int fd, std::string_view bytes, const std::string& name)
{
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            throw EInOutError(name, errno);
        }
        if (w == 0) throw EInOutError(name, PF_MsgNotWritten);
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void EnsureTextFileExists(const std::string& fileName)
{
    // O_EXCL: only a missing file is created; an existing one (a read-only
    // one, a FIFO too) is not even opened.
    const int fd = CreatePrivateFile(fileName, O_WRONLY);
    if (fd < 0 && errno == EEXIST) return;
    if (fd < 0) throw EInOutError(fileName, errno);
    ::close(fd);
}

void RemoveStaleTemporaries(const std::string& target)
{
    const std::string resolved = ResolveTarget(target);
    const std::string dir = DirectoryOf(resolved);
    const std::string prefix = TempPrefixFor(resolved);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        const long pid = WriterOf(name.substr(prefix.size()));
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlink((dir + "/" + std::string(name)).c_str());
    }
    ::closedir(d);
}

std::string ReadWholeFile(const std::string& fileName, std::uint64_t limit, TFileKinds kinds)
{
    // The raw bytes (a Ctrl+Z is data here), checked against the limit as
    // they come: the size a file claims may change while it is read.
    struct stat st {};
    const int fd = OpenForReading(fileName, kinds, st);
    struct TClose {
        int fd;
        ~TClose() { ::close(fd); }
    } closer{fd};
    std::string out;
    char buf[65536];
    while (const std::size_t n = ReadRetrying(fd, buf, sizeof buf, fileName)) {
        if (out.size() + n > limit)
            throw EInOutError(fileName,
                              PF_MsgFileTooLargeHead + std::to_string(limit) + PF_MsgFileTooLarge);
        out.append(buf, n);
    }
    return out;
}

void WriteWholeFile(const std::string& fileName, std::string_view bytes)
{
    TextFileWriter w(fileName);
    w.Write(bytes);
    w.Commit();
}
