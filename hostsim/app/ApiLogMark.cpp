/*
 * Finds the reason for a failed listen by comparing the log folder with an earlier snapshot of it.
 * The constructor stores the size of each API log in m_marked; ListenFailure lists the folder
 * again, reads each log from its stored size onwards and searches that tail. The snapshot is never
 * moved forward, so repeated calls search from the same starting points.
 */
#include "hostsim/app/ApiLogMark.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Folders.h"

namespace hostsim {

namespace {

namespace fs = std::filesystem;

// Where the plug-in writes its API log and how it begins the line, kept as the plug-in spells them.
constexpr const char* kLogFolder = "/vorn/1.0/logs";
constexpr const char* kLogNameStart = "Vorn_API_";
constexpr const char* kLogNameEnd = ".txt";
constexpr const char* kCannotListen = "CPluginNetwork::AccpetLoop Error - cannot listen on ";

// The size check keeps the subtraction from wrapping. Vorn_API_x.txt passes, Vorn_API_x.log does
// not.
bool IsApiLog(const fs::path& path) {
    const std::string name = path.filename().string();
    const std::string end = kLogNameEnd;
    return name.rfind(kLogNameStart, 0) == 0 && name.size() > end.size() &&
           name.compare(name.size() - end.size(), end.size(), end) == 0;
}

// Binary mode keeps offsets equal to the byte sizes measured earlier. A file that cannot be opened
// yields an empty string.
std::string ReadFrom(const std::string& path, std::uintmax_t offset) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ApiLogMark::ApiLogMark() {
    const std::string data = platform::GetRoamingAppDataFolder();
    if (!data.empty()) {
        m_folder = data + kLogFolder;
    }
    m_marked = FileSizes();
}

std::map<std::string, std::uintmax_t> ApiLogMark::FileSizes() const {
    std::map<std::string, std::uintmax_t> sizes;
    std::error_code error;
    if (m_folder.empty()) {
        return sizes;
    }
    // With the error code, a folder that does not exist yet gives an empty map and no exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder, error)) {
        std::error_code sizeError;
        const std::uintmax_t size = entry.file_size(sizeError);
        if (!sizeError && IsApiLog(entry.path())) {
            sizes[entry.path().string()] = size;
        }
    }
    return sizes;
}

std::optional<std::string> ApiLogMark::ListenFailure(const ListenAddress& address) const {
    const std::string start =
        std::string(kCannotListen) + "ip=" + address.ip + " port=" + address.port + ": ";
    std::optional<std::string> reason;
    for (const auto& file : FileSizes()) {
        const std::string& path = file.first;
        auto marked = m_marked.find(path);
        // A log missing from the snapshot was created after it, so it is read from the start.
        const std::string text = ReadFrom(path, marked == m_marked.end() ? 0 : marked->second);
        // Searching backwards finds the newest matching line in the file. Files come in path
        // order, so a match in a later name replaces an earlier one.
        const std::size_t found = text.rfind(start);
        if (found != std::string::npos) {
            const std::size_t from = found + start.size();
            // When the line has no end yet, the count is very large and substr stops at the end of
            // the text.
            reason = text.substr(from, text.find_first_of("\r\n", from) - from);
        }
    }
    return reason;
}

}  // namespace hostsim
