#pragma once
// The program vorn-host: loads the plug-in (a private copy with its own config.ini when --ip or --port is
// given), runs Init with the simulated host's core on the main thread, checks that the plug-in listens on
// the configured address, then runs the message loop until SIGINT or SIGTERM, then UnInit and unload.
#include <string>
#include <vector>

#include "hostsim/app/ListenAddress.h"
#include "selvane/hostapi/IVkPluginMoudle.h"

namespace hostsim {

class HostCommandLine;

class HostProgram {
public:
    static constexpr int kExitOk = 0;
    static constexpr int kExitPluginRefused = 1;  // also: nothing listens after Init
    // 2 (kExitUsage of common/ProgramUsage.h): a command line it cannot use.
    static constexpr int kExitSystem = 3;

    // Exit status of the program. The arguments are wiped once read, as one may be the trade password.
    static int Main(std::vector<std::string> args);

private:
    // Wipes the command line's trade password once the host's broker has its digest.
    static int RunPlugin(IVkPluginMoudle& module, HostCommandLine& commandLine, const ListenAddress& address);
};

}  // namespace hostsim
