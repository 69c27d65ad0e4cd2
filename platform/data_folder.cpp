#include "platform/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/file_access.h"
#include "platform/folder_check.h"
#include "platform/list_migration.h"
#include "platform/messages.h"

namespace {

// The names of the two files (app/data_files.h gives them to the window).
constexpr const char* CheckedFiles[] = {"q_data.txt", "q_card.ini"};

std::string Absolute(const char* path)
{
    std::string p = path ? path : "";
    if (p.empty() || p[0] != '/') return {};
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// Gives a folder just made to the owner of the folder above it when that is
// someone else: a run as root in a user's home must not leave folders that
// the user can no longer enter. lchown: a name swapped for a symlink in the
// meantime gives nothing away.
void GiveToParentOwner(const std::string& folder)
{
    struct stat above {};
    if (::stat(DirectoryOf(folder).c_str(), &above) != 0 || above.st_uid == ::geteuid()) return;
    [[maybe_unused]] int ignored = ::lchown(folder.c_str(), above.st_uid, above.st_gid);
}

// Creates `path` and the folders above it that are missing, each with mode
// 0700; an error is left for the first use of the folder to report.
void MakeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) == 0)
            GiveToParentOwner(part);
        else if (errno != EEXIST)
            return;
        if (slash == std::string::npos) return;
    }
}

std::string MadeUserDataFolder()
{
    const std::string user = UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!user.empty()) MakeFolders(user);
    return user;
}

// The users the data folder may belong to: the process's own; for root also
// the owner of `trusted` (the home it was given, or the program it runs).
std::vector<uid_t> FolderOwners(const std::string& trusted)
{
    std::vector<uid_t> owners{::geteuid()};
    struct stat st {};
    if (owners[0] == 0 && !trusted.empty() && ::stat(trusted.c_str(), &st) == 0)
        owners.push_back(st.st_uid);
    return owners;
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

bool IsInstalled(const std::string& programFolder)
{
    struct stat st {};
    return ::stat((programFolder + "/" + InstalledMarkerName).c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

std::vector<std::string> EarlierFolders(const std::string& programFolder)
{
    std::vector<std::string> folders;
    std::ifstream marker(programFolder + "/" + InstalledMarkerName);
    const std::string key = "earlier=";
    for (std::string line; std::getline(marker, line);)
        if (line.starts_with(key) && line.size() > key.size() + 1 && line[key.size()] == '/')
            folders.push_back(line.substr(key.size()));
    return folders;
}

std::string DataFolderFor(const std::string& programFolder)
{
    if (!IsInstalled(programFolder) && ::access(programFolder.c_str(), W_OK | X_OK) == 0)
        return programFolder;
    return MadeUserDataFolder();
}

TDataFolder OpenDataFolder(const std::string& programFile)
{
    const std::string programFolder = DirectoryOf(programFile);
    TDataFolder result{DataFolderFor(programFolder), {}, {}};
    if (result.Path.empty()) {
        result.Refusal = PF_MsgNoDataFolder;
        return result;
    }
    const bool beside = result.Path == programFolder;
    TFolderCheck check = CheckDataFolder(
        result.Path, FolderOwners(beside ? programFile : Absolute(std::getenv("HOME"))));
    result.Notes = std::move(check.Notes);
    result.Refusal = std::move(check.Refusal);
    struct stat folder {};
    if (!result.Refusal.empty() || ::stat(result.Path.c_str(), &folder) != 0) return result;
    for (const char* name : CheckedFiles) {
        result.Refusal = CheckLinkedFile(result.Path, name, folder.st_uid);
        if (!result.Refusal.empty()) return result;
    }
    if (IsInstalled(programFolder))
        for (std::string& note :
             MoveEarlierLists(EarlierFolders(programFolder), result.Path, folder.st_uid))
            result.Notes.push_back(std::move(note));
    return result;
}
