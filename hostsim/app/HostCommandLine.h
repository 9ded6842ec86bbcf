#pragma once
// Command line of vorn-host: [--plugin PATH] [--seed N].
#include <cstdint>
#include <string>
#include <vector>

namespace hostsim {

class HostCommandLine {
public:
    static constexpr const char* kUsage = "usage: vorn-host [--plugin PATH] [--seed N]";
    static constexpr const char* kDefaultPlugin = "libselvane.so";

    // false with a reason in error for an unknown option, a missing value or a seed that is not a number.
    bool Parse(const std::vector<std::string>& args, std::string& error);

    // The plug-in given, else libselvane.so in the program's own folder.
    const std::string& PluginPath() const { return m_pluginPath; }
    std::uint64_t Seed() const { return m_seed; }
    bool HelpWanted() const { return m_help; }

private:
    static std::string ProgramFolder();

    std::string m_pluginPath;
    std::uint64_t m_seed = 1;
    bool m_help = false;
};

}  // namespace hostsim
