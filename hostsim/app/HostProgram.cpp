#include "hostsim/app/HostProgram.h"

#include <cstdio>
#include <fstream>

#include "hostsim/app/HostCommandLine.h"
#include "hostsim/app/PluginLibrary.h"
#include "hostsim/app/SignalWatcher.h"
#include "hostsim/services/SimHost.h"
#include "platform/WindowThread.h"

namespace hostsim {

namespace {

// "operation count" lines, in operation order.
bool WriteCallCounts(const CallRecorder& recorder, const std::string& path) {
    std::ofstream out(path, std::ios::trunc);
    for (const auto& [operation, count] : recorder.Counts()) {
        out << operation << ' ' << count << '\n';
    }
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace

int HostProgram::Main(const std::vector<std::string>& args) {
    // Before any thread exists, so that only the watcher receives the two signals.
    if (!SignalWatcher::BlockTermination()) {
        std::fprintf(stderr, "vorn-host: cannot block SIGINT and SIGTERM\n");
        return kExitSystem;
    }
    HostCommandLine commandLine;
    std::string error;
    if (!commandLine.Parse(args, error)) {
        std::fprintf(stderr, "vorn-host: %s\n%s\n(vorn-host --help lists the options)\n", error.c_str(),
                     HostCommandLine::kUsage);
        return kExitUsage;
    }
    if (commandLine.HelpWanted()) {
        std::printf("%s", HostCommandLine::Help().c_str());
        return kExitOk;
    }
    PluginLibrary plugin;
    if (!plugin.Load(commandLine.PluginPath(), error)) {
        std::fprintf(stderr, "vorn-host: %s\n", error.c_str());
        return kExitPluginRefused;
    }
    int status = RunPlugin(*plugin.Module(), commandLine);
    plugin.Unload();
    std::fprintf(stderr, "vorn-host: stopped\n");
    return status;
}

int HostProgram::RunPlugin(IVkPluginMoudle& module, const HostCommandLine& commandLine) {
    SimHostOptions options = commandLine.Options();
    options.recordCalls = false;
    SimHost host(options);
    host.Recorder().SetCounting(!commandLine.CallCountsPath().empty());
    // The main thread is the plug-in's window thread; a signal asks its message loop to end.
    platform::ThreadHandle mainThread = platform::CurrentThread();
    SignalWatcher watcher;
    if (!watcher.Start([mainThread](int) { platform::RequestQuit(mainThread, 0); })) {
        std::fprintf(stderr, "vorn-host: cannot watch SIGINT and SIGTERM\n");
        return kExitSystem;
    }
    module.Init(host.Core());
    host.AttachPlugin(module);
    std::fprintf(stderr, "vorn-host: plug-in %s running (seed %llu); SIGINT or SIGTERM stops it\n",
                 commandLine.PluginPath().c_str(), static_cast<unsigned long long>(commandLine.Seed()));
    platform::RunMessageLoop();
    host.DetachPlugin();
    module.UnInit();
    if (!commandLine.CallCountsPath().empty() &&
        !WriteCallCounts(host.Recorder(), commandLine.CallCountsPath())) {
        std::fprintf(stderr, "vorn-host: cannot write the call counts to %s\n",
                     commandLine.CallCountsPath().c_str());
        return kExitSystem;
    }
    return kExitOk;
}

}  // namespace hostsim
