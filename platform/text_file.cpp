#include "platform/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <random>

namespace {

constexpr char CR = 13, LF = 10, CtrlZ = 26;

// The directory part of a path, "." when it has none.
std::string DirectoryOf(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that a write to `path` must replace: a symlink is followed, so
// that replacing the data file keeps the link and changes its target.
std::string ResolveTarget(const std::string& path)
{
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf) != nullptr) return buf;
    return path;  // a file that does not exist yet
}

void WriteAll(int fd, const char* p, std::size_t n, const std::string& name)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            throw EInOutError(name, errno);
        }
        if (w == 0) throw EInOutError(name, "書き込めませんでした");
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

std::string TempNameFor(const std::string& target)
{
    static std::mt19937_64 rng{std::random_device{}()};
    auto slash = target.rfind('/');
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    return DirectoryOf(target) + "/." + base + ".tmp" + std::to_string(::getpid()) + "." +
           std::to_string(rng() % 1000000000);
}

// Removes the temporary files that writers of `target` which were killed
// mid-way left behind: those of processes that no longer exist. A live
// writer's file is left alone.
void RemoveStaleTemporaries(const std::string& target)
{
    auto slash = target.rfind('/');
    const std::string dir = DirectoryOf(target);
    const std::string prefix = "." + (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        std::string_view rest = name.substr(prefix.size());
        auto dot = rest.find('.');
        if (dot == std::string_view::npos || dot == 0) continue;
        long pid = 0;
        for (char c : rest.substr(0, dot)) {
            if (c < '0' || c > '9' || pid > 100000000) { pid = -1; break; }
            pid = pid * 10 + (c - '0');
        }
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlink((dir + "/" + std::string(name)).c_str());
    }
    ::closedir(d);
}

}  // namespace

// ---- TextFileReader -------------------------------------------------------

TextFileReader::TextFileReader(std::string fileName) : FFileName(std::move(fileName))
{
    do {
        FFd = ::open(FFileName.c_str(), O_RDONLY | O_CLOEXEC);
    } while (FFd < 0 && errno == EINTR);
    if (FFd < 0) throw EInOutError(FFileName, errno);
    struct stat st {};
    if (::fstat(FFd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(FFd);
        FFd = -1;
        throw EInOutError(FFileName, EISDIR);
    }
}

TextFileReader::~TextFileReader()
{
    if (FFd >= 0) ::close(FFd);
}

std::uint64_t TextFileReader::FileSize() const
{
    struct stat st {};
    if (::fstat(FFd, &st) != 0) throw EInOutError(FFileName, errno);
    return static_cast<std::uint64_t>(st.st_size);
}

std::size_t TextFileReader::ReadData(char* dst, std::size_t n)
{
    if (n == 0 || FEnded) return 0;
    while (true) {
        ssize_t r = ::read(FFd, dst, n);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw EInOutError(FFileName, errno);
        }
        std::size_t k = static_cast<std::size_t>(r);
        if (const void* z = std::memchr(dst, CtrlZ, k)) {
            k = static_cast<std::size_t>(static_cast<const char*>(z) - dst);
            FEnded = true;
        }
        return k;
    }
}

// ---- TextFileWriter -------------------------------------------------------

TextFileWriter::TextFileWriter(std::string fileName) : FFileName(ResolveTarget(fileName))
{
    // The new file gets the old one's permissions; a file that did not
    // exist gets the usual ones, less the umask. A file that may not be
    // written is not replaced either.
    mode_t mode = 0666;
    bool existed = false;
    struct stat st {};
    if (::stat(FFileName.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw EInOutError(fileName, EISDIR);
        if (::access(FFileName.c_str(), W_OK) != 0) throw EInOutError(fileName, errno);
        mode = st.st_mode & 07777;
        existed = true;
    }
    for (int attempt = 0; attempt < 16 && FFd < 0; ++attempt) {
        FTempName = TempNameFor(FFileName);
        FFd = ::open(FTempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (FFd < 0 && errno != EEXIST) throw EInOutError(fileName, errno);
    }
    if (FFd < 0) throw EInOutError(fileName, EEXIST);
    if (existed) ::fchmod(FFd, mode);  // umask aside, keep what the old file had
}

TextFileWriter::~TextFileWriter()
{
    if (FFd >= 0) {
        ::close(FFd);
        ::unlink(FTempName.c_str());
    }
}

void TextFileWriter::FlushBuffer()
{
    WriteAll(FFd, FBuf, FLen, FFileName);
    FLen = 0;
}

void TextFileWriter::Write(std::string_view bytes)
{
    if (bytes.empty()) return;  // an empty view may carry no pointer at all
    if (bytes.size() >= sizeof FBuf - FLen) {
        FlushBuffer();
        if (bytes.size() >= sizeof FBuf) {
            WriteAll(FFd, bytes.data(), bytes.size(), FFileName);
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

void TextFileWriter::Commit()
{
    FlushBuffer();
    if (::fsync(FFd) != 0) throw EInOutError(FFileName, errno);
    int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) {
        int e = errno;
        ::unlink(FTempName.c_str());
        throw EInOutError(FFileName, e);
    }
    if (::rename(FTempName.c_str(), FFileName.c_str()) != 0) {
        int e = errno;
        ::unlink(FTempName.c_str());
        throw EInOutError(FFileName, e);
    }
    RemoveStaleTemporaries(FFileName);
    // Make the rename itself durable.
    int dir = ::open(DirectoryOf(FFileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// ---- whole files ----------------------------------------------------------

void EnsureTextFileExists(const std::string& fileName)
{
    // O_EXCL: only a missing file is created; an existing one (a read-only
    // one too) is not even opened.
    int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) return;
    if (fd < 0) throw EInOutError(fileName, errno);
    ::close(fd);
}

std::string ReadWholeFile(const std::string& fileName)
{
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EInOutError(fileName, errno);
    std::string out;
    char buf[65536];
    while (true) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            throw EInOutError(fileName, e);
        }
        if (r == 0) break;
        out.append(buf, static_cast<std::size_t>(r));
    }
    ::close(fd);
    return out;
}

void WriteWholeFile(const std::string& fileName, std::string_view bytes)
{
    TextFileWriter w(fileName);
    w.Write(bytes);
    w.Commit();
}
