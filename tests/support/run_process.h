// Runs a program as a process, as a script would: exactly these arguments
// (no shell), standard input from a string, standard output and error and
// the exit status collected. Test-only.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct TProcessResult {
    int Status = -1;  // the exit status; -1 when a signal ended the process
    std::string Out, Err;
};

inline std::string ReadFileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// `scratch` is a folder for the three streams' files; `stdoutTo`, when
// given, takes standard output instead (/dev/full, say).
inline TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& input, const std::filesystem::path& scratch,
                                 const std::filesystem::path& stdoutTo = {})
{
    const auto in = scratch / ".in", err = scratch / ".err";
    const auto out = stdoutTo.empty() ? scratch / ".out" : stdoutTo;
    WriteFileBytes(in, input);
    const pid_t pid = fork();
    if (pid == 0) {
        const auto redirect = [](const std::filesystem::path& p, int fd, int flags) {
            const int f = open(p.c_str(), flags, 0600);
            if (f < 0 || dup2(f, fd) < 0) _exit(126);
            close(f);
        };
        redirect(in, 0, O_RDONLY);
        redirect(out, 1, O_WRONLY | O_CREAT | O_TRUNC);
        redirect(err, 2, O_WRONLY | O_CREAT | O_TRUNC);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    TProcessResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                     stdoutTo.empty() ? ReadFileBytes(out) : std::string(), ReadFileBytes(err)};
    std::filesystem::remove(in);
    std::filesystem::remove(err);
    if (stdoutTo.empty()) std::filesystem::remove(out);
    return r;
}
