/*
 * Sets up a temporary folder holding a link to or copy of a library, and ties the folder's life to
 * the returned object. Make does all the work that can fail and cleans up after itself, so an
 * object exists only for a finished copy. WriteConfigIni then places its text beside that copy,
 * and the destructor removes the whole folder.
 */
#include "hostsim/plugincopy/PluginCopy.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace hostsim {

namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultTemp = "/tmp";
constexpr const char* kLibraryFolder = "/plugin";
constexpr const char* kConfigName = "/config.ini";

std::string TempFolder() {
    const char* temp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the new folder would be placed in the root
    // directory.
    return temp != nullptr && temp[0] != '\0' ? std::string(temp) : std::string(kDefaultTemp);
}

}  // namespace

PluginCopy::PluginCopy(std::string folder, std::string libraryPath)
    : m_folder(std::move(folder)), m_libraryPath(std::move(libraryPath)) {}

PluginCopy::~PluginCopy() {
    std::error_code ignored;
    // The error code keeps a file system failure from throwing out of the destructor. Deleting a
    // hard link leaves the original library in place.
    fs::remove_all(m_folder, ignored);
}

std::unique_ptr<PluginCopy> PluginCopy::Make(const std::string& libraryPath, const std::string& namePrefix,
                                             std::string& error) {
    std::string pattern = TempFolder() + "/" + namePrefix + "-XXXXXX";
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable buffer with
    // a closing null.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        error = "cannot make a temporary folder " + pattern + ": " + std::strerror(errno);
        return nullptr;
    }
    const std::string folder = name.data();
    const std::string copy = folder + kLibraryFolder + "/" + fs::path(libraryPath).filename().string();
    std::error_code copyError;
    fs::create_directory(folder + kLibraryFolder, copyError);
    // A hard link writes nothing (a sanitizer build of the plug-in is some 200 MB); a copy where the folder
    // cannot have one, on another file system for example.
    if (!copyError) {
        // A failed link has its own error code because it only leads to the copy; the copy's
        // result alone decides failure.
        std::error_code linkError;
        fs::create_hard_link(libraryPath, copy, linkError);
        if (linkError) fs::copy_file(libraryPath, copy, copyError);
    }
    if (copyError) {
        error =
            "cannot copy the plug-in library " + libraryPath + " to " + folder + ": " + copyError.message();
        std::error_code ignored;
        // No object owns the folder yet, so it has to be removed by hand here.
        fs::remove_all(folder, ignored);
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<PluginCopy>(new PluginCopy(folder, copy));
}

std::string PluginCopy::ListenConfigIni(const std::string& ip, const std::string& port) {
    return "[selvane]\nport=" + port + "\nip=" + ip + "\n";
}

bool PluginCopy::WriteConfigIni(const std::string& text, std::string& error) const {
    const std::string path = fs::path(m_libraryPath).parent_path().string() + kConfigName;
    std::ofstream out(path, std::ios::trunc);
    out << text;
    // Buffered text could otherwise fail only when the stream closes, after the check. A failed
    // open also leaves the stream in error, so one test covers both.
    out.flush();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace hostsim
