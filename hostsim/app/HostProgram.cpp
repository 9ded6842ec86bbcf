/*
 * Main turns the arguments into options, picks the library file, loads it and hands the plug-in
 * object to RunPlugin, whose result becomes the exit status. RunPlugin owns the simulated host and
 * the signal watcher as locals, so both are gone before Main unloads the library. Start and stop
 * mirror each other: Init then attach, detach then UnInit, and a failed listener check goes
 * through the same stop as a normal end.
 */
#include "hostsim/app/HostProgram.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>

#include "common/ProgramUsage.h"
#include "hostsim/app/ApiLogMark.h"
#include "hostsim/app/HostCommandLine.h"
#include "hostsim/app/ListenerProbe.h"
#include "hostsim/app/PluginLibrary.h"
#include "hostsim/app/SignalWatcher.h"
#include "hostsim/broker/TradePassword.h"
#include "hostsim/plugincopy/PluginCopy.h"
#include "hostsim/services/SimHost.h"
#include "platform/WindowThread.h"

namespace hostsim {

namespace {

constexpr const char* kCopyPrefix = "vorn-host";

// "operation count" lines, in operation order.
bool WriteCallCounts(const CallRecorder& recorder, const std::string& path) {
    std::ofstream out(path, std::ios::trunc);
    for (const auto& [operation, count] : recorder.Counts()) {
        out << operation << ' ' << count << '\n';
    }
    // The flush pushes the buffered lines out before the state is read, so that a full disk counts
    // as a failure, as does a file that never opened.
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace

int HostProgram::Main(std::vector<std::string> args) {
    // Before any thread exists, so that only the watcher receives the two signals.
    if (!SignalWatcher::BlockTermination()) {
        std::fprintf(stderr, "vorn-host: cannot block SIGINT and SIGTERM\n");
        return kExitSystem;
    }
    HostCommandLine commandLine;
    std::string error;
    // The result is looked at only after the wipe, so that a refused command line leaves no
    // password in args either.
    const bool parsed = commandLine.Parse(args, error);
    // From here on the options hold the one copy of the trade password the program made.
    for (std::string& arg : args) {
        TradePassword::Wipe(arg);
    }
    if (!parsed) {
        return RefuseCommandLine("vorn-host", error, std::string(HostCommandLine::kUsage) + "\n");
    }
    if (commandLine.HelpWanted()) {
        return PrintHelp(HostCommandLine::Help());
    }
    const ListenAddress address = ListenAddress::Resolve(commandLine.PluginPath(), commandLine.Listen());
    // Declared before the library, so that it is removed only once the library is unloaded.
    std::unique_ptr<PluginCopy> copy;
    std::string library = commandLine.PluginPath();
    if (commandLine.Listen().Any()) {
        copy = PluginCopy::Make(library, kCopyPrefix, error);
        if (copy == nullptr ||
            !copy->WriteConfigIni(PluginCopy::ListenConfigIni(address.ip, address.port), error)) {
            std::fprintf(stderr, "vorn-host: %s\n", error.c_str());
            return kExitPluginRefused;
        }
        library = copy->LibraryPath();
    }
    PluginLibrary plugin;
    if (!plugin.Load(library, error)) {
        // The message may name the copy's path, so the path the user gave is added.
        const std::string original = copy == nullptr ? "" : " (a copy of " + commandLine.PluginPath() + ")";
        std::fprintf(stderr, "vorn-host: %s%s\n", error.c_str(), original.c_str());
        return kExitPluginRefused;
    }
    int status = RunPlugin(*plugin.Module(), commandLine, address);
    plugin.Unload();
    std::fprintf(stderr, "vorn-host: stopped\n");
    return status;
}

int HostProgram::RunPlugin(IVkPluginMoudle& module, HostCommandLine& commandLine,
                           const ListenAddress& address) {
    commandLine.OptionsToSet().recordCalls = false;
    // The options must be final here. The watcher is declared after the host, so it is destroyed,
    // and its thread stopped, first.
    SimHost host(commandLine.Options());
    // The broker keeps only the digest.
    commandLine.WipeTradePassword();
    host.Recorder().SetCounting(!commandLine.CallCountsPath().empty());
    // The main thread is the plug-in's window thread; a signal asks its message loop to end.
    platform::ThreadHandle mainThread = platform::CurrentThread();
    SignalWatcher watcher;
    // Started before Init: a signal that came earlier has stayed pending while blocked and is read
    // as soon as the watcher runs.
    if (!watcher.Start([mainThread](int) { platform::RequestQuit(mainThread, 0); })) {
        std::fprintf(stderr, "vorn-host: cannot watch SIGINT and SIGTERM\n");
        return kExitSystem;
    }
    const ApiLogMark log;
    module.Init(host.Core());
    host.AttachPlugin(module);
    if (!ProcessListensOn(address)) {
        const std::optional<std::string> reason = log.ListenFailure(address);
        std::fprintf(stderr, "vorn-host: nothing listens on %s: %s\n", address.Text().c_str(),
                     reason ? reason->c_str() : "the plug-in's API log gives no reason");
        host.DetachPlugin();
        module.UnInit();
        return kExitPluginRefused;
    }
    std::fprintf(stderr, "vorn-host: listening on %s\n", address.Text().c_str());
    std::fprintf(stderr, "vorn-host: plug-in %s running (seed %llu); SIGINT or SIGTERM stops it\n",
                 commandLine.PluginPath().c_str(), static_cast<unsigned long long>(commandLine.Seed()));
    platform::RunMessageLoop();
    host.DetachPlugin();
    module.UnInit();
    // Written after UnInit, so that calls made while the plug-in shuts down can still be counted.
    // A failed write turns an otherwise good run into kExitSystem.
    if (!commandLine.CallCountsPath().empty() &&
        !WriteCallCounts(host.Recorder(), commandLine.CallCountsPath())) {
        std::fprintf(stderr, "vorn-host: cannot write the call counts to %s\n",
                     commandLine.CallCountsPath().c_str());
        return kExitSystem;
    }
    return kExitOk;
}

}  // namespace hostsim
