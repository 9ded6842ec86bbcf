#pragma once
// Command line of vorn-host. Every option is one row of the table in HostCommandLine.cpp (name, value,
// help line, and the function that sets it), from which Parse and the --help text are made; a new option
// is a new row, usually setting a new field of SimHostOptions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/app/ListenAddress.h"
#include "hostsim/services/SimHost.h"

namespace hostsim {

class HostCommandLine {
public:
    static constexpr const char* kUsage = "usage: vorn-host [--plugin PATH] [--seed N] [OPTION [VALUE]]...";
    static constexpr const char* kDefaultPlugin = "libselvane.so";

    // false with a reason in error for an unknown option, a missing value or a value out of range.
    bool Parse(const std::vector<std::string>& args, std::string& error);

    // The usage line and one line per option.
    static std::string Help();

    // The plug-in given (a bare file name taken in the current folder), else libselvane.so in the program's
    // own folder.
    const std::string& PluginPath() const { return m_pluginPath; }
    std::uint64_t Seed() const { return m_options.seed; }
    const SimHostOptions& Options() const { return m_options; }
    bool HelpWanted() const { return m_help; }
    // Once the broker has taken the digest of the trade password, the options' copy of it goes.
    void WipeTradePassword();
    // Where the host writes how often each host operation was called, once the plug-in is unloaded (empty:
    // nowhere, and nothing is counted).
    const std::string& CallCountsPath() const { return m_callCountsPath; }

    // The listening address given (--ip, --port); a key not given is read where the plug-in reads it.
    const ListenChoice& Listen() const { return m_listen; }

    // The server-id delays as given: a market's own option wins over --svr-id-ms wherever each stands.
    struct ServerIdDelays {
        std::optional<std::int64_t> both;
        std::optional<std::int64_t> hk;
        std::optional<std::int64_t> us;
    };

    // What the rows of the option table set.
    std::string& PluginPathToSet() { return m_pluginPath; }
    SimHostOptions& OptionsToSet() { return m_options; }
    std::string& CallCountsPathToSet() { return m_callCountsPath; }
    ListenChoice& ListenChoiceToSet() { return m_listen; }
    ServerIdDelays& ServerIdDelaysToSet() { return m_serverIdDelays; }

private:
    static std::string ProgramFolder();
    void ApplyServerIdDelays();

    std::string m_pluginPath;
    std::string m_callCountsPath;
    SimHostOptions m_options;
    ListenChoice m_listen;
    ServerIdDelays m_serverIdDelays;
    bool m_help = false;
};

}  // namespace hostsim
