#include "platform/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

std::string Absolute(const char* path)
{
    std::string p = path ? path : "";
    if (p.empty() || p[0] != '/') return {};
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// Creates `path` and the folders above it that are missing, each with mode
// 0700; an error is left for the first use of the folder to report.
void MakeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
        if (slash == std::string::npos) return;
    }
}

}  // namespace

std::string UserDataFolder(const char* xdgDataHome, const char* home)
{
    std::string base = Absolute(xdgDataHome);
    if (base.empty()) {
        base = Absolute(home);
        if (base.empty()) return {};
        base += base == "/" ? ".local/share" : "/.local/share";
    }
    return base + (base == "/" ? "q_card" : "/q_card");
}

std::string DataFolderFor(const std::string& programFolder)
{
    if (::access(programFolder.c_str(), W_OK | X_OK) == 0) return programFolder;
    const std::string user = UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (user.empty()) return programFolder;  // its files' errors will say why
    MakeFolders(user);
    return user;
}
