#pragma once
// A private copy of a plug-in library: a temporary folder of its own with the library in its plugin/
// subfolder (a hard link to it where the file system allows, else a copy), where the plug-in finds the
// config.ini beside itself. A process that loads two links of one library at once gets one library: such
// copies run in processes of their own. vorn-host runs such a copy when it is
// told where to listen; the soak, the benchmarks and the end-to-end harness run theirs. Each run then listens
// where it likes, and the folder of the library it was given stays as it is. The folder and everything in it
// go when the copy is destroyed. One thread at a time.
#include <memory>
#include <string>

namespace hostsim {

class PluginCopy {
public:
    // In a new folder namePrefix-XXXXXX below $TMPDIR (else /tmp). Null with a reason in error when the
    // folder cannot be made or the library not copied; nothing is left behind then.
    static std::unique_ptr<PluginCopy> Make(const std::string& libraryPath, const std::string& namePrefix,
                                            std::string& error);
    ~PluginCopy();
    PluginCopy(const PluginCopy&) = delete;
    PluginCopy& operator=(const PluginCopy&) = delete;

    // Writes config.ini beside the copy; false with a reason in error when it cannot.
    bool WriteConfigIni(const std::string& text, std::string& error) const;
    // The config.ini text that has the plug-in listen on ip and port.
    static std::string ListenConfigIni(const std::string& ip, const std::string& port);

    // The temporary folder; a run may keep its other files in it.
    const std::string& Folder() const { return m_folder; }
    // The copy, to be loaded.
    const std::string& LibraryPath() const { return m_libraryPath; }

private:
    PluginCopy(std::string folder, std::string libraryPath);

    const std::string m_folder;
    const std::string m_libraryPath;
};

}  // namespace hostsim
