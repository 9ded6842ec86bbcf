#pragma once
// For the program tests that run vorn-host with the built plug-in: a folder of the test's own holding a copy
// of libselvane.so and, when given, a config.ini beside it, with a view of everything in the folder to show
// that vorn-host leaves it as it was. Test thread.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "support/FileBytes.h"
#include "support/TestFolder.h"

class LibraryFolder {
public:
    explicit LibraryFolder(const std::optional<std::string>& configIni) {
        std::filesystem::copy_file(SELVANE_PLUGIN_PATH, Library());
        if (configIni) {
            WriteFileBytes(m_folder / "config.ini", *configIni);
        }
    }

    std::string Library() const { return m_folder / "libselvane.so"; }

    // Every file below the folder with its size and modification time, and the bytes of the small ones.
    std::map<std::string, std::string> Contents() const {
        std::map<std::string, std::string> contents;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.Path())) {
            std::string view = std::to_string(entry.is_regular_file() ? entry.file_size() : 0) + " " +
                               std::to_string(entry.last_write_time().time_since_epoch().count());
            if (entry.is_regular_file() && entry.file_size() < kReadBelowBytes) {
                view += " " + ReadFileBytes(entry.path());
            }
            contents[entry.path().string()] = view;
        }
        return contents;
    }

private:
    static constexpr std::uintmax_t kReadBelowBytes = 64 * 1024;

    TestFolder m_folder;
};

// A text with every "{A}" and "{B}" replaced by the ports.
inline std::string WithPorts(std::string text, std::pair<int, int> ports) {
    for (const auto& [mark, port] :
         {std::pair{std::string("{A}"), ports.first}, std::pair{std::string("{B}"), ports.second}}) {
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
            text.replace(at, mark.size(), std::to_string(port));
        }
    }
    return text;
}
