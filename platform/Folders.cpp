/*
 * Finds the user's data folder, a loaded module's folder and the program's folder, and creates
 * folder paths. The data folder comes from the environment or the user database and is passed
 * through CreateFolderPath; the module lookup falls back on the program lookup when the loader
 * gives a bare file name. An empty string means the folder could not be determined.
 */
#include "platform/Folders.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FindOrCreateFolder(const std::string& path) {
    if (IsFolder(path)) return true;
    if (mkdir(path.c_str(), 0755) == 0) return true;
    // Another process may create the folder between the check and mkdir, which counts as success;
    // a plain file of that name also gives EEXIST and is refused by the second check.
    return errno == EEXIST && IsFolder(path);
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r puts the strings that entry points to in this buffer, so pw_dir must be copied
    // out before the function ends.
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return {};
}

// Keeps the slash: "/usr/lib/a.so" gives "/usr/lib/", and a name without a slash gives an empty
// string.
std::string DirectoryOf(const std::string& filePath) {
    auto slash = filePath.rfind('/');
    return slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);
}

std::string StripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string GetRoamingAppDataFolder() {
    std::string folder;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    if (dataHome != nullptr && dataHome[0] == '/') {
        folder = dataHome;
    } else {
        std::string home = HomeFolder();
        if (home.empty()) return {};
        folder = StripTrailingSlashes(home) + "/.local/share";
    }
    folder = StripTrailingSlashes(folder);
    CreateFolderPath(folder);
    return folder;
}

std::string GetModuleDirectory(const void* addressInModule) {
    Dl_info info{};
    if (addressInModule == nullptr || dladdr(addressInModule, &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::string file = info.dli_fname;
    // A bare name carries no folder, and resolving it against the current directory could find the
    // wrong file.
    if (file.find('/') == std::string::npos) return GetProgramDirectory();
    // Resolves symbolic links and relative parts. The result is malloc memory and must be freed;
    // on failure the loader's own name is used.
    char* resolved = realpath(file.c_str(), nullptr);
    if (resolved != nullptr) {
        file = resolved;
        std::free(resolved);
    }
    return DirectoryOf(file);
}

std::string GetProgramDirectory() {
    std::vector<char> buffer(4096);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path silently and adds no terminator, so a completely filled buffer is
    // treated as a cut path.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
    return DirectoryOf(std::string(buffer.data(), static_cast<size_t>(length)));
}

bool CreateFolderPath(const std::string& folder) {
    if (folder.empty()) return false;
    // Starts at 1 to step over a leading slash. "/a/b/c" creates "/a", then "/a/b", and the last
    // line creates the whole path.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        // A doubled slash adds no new level: in "/a//b" the second slash is skipped.
        if (folder[slash - 1] == '/') continue;
        if (!FindOrCreateFolder(folder.substr(0, slash))) return false;
    }
    return FindOrCreateFolder(folder);
}

}  // namespace platform
