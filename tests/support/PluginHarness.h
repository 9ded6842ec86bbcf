#pragma once
// Runs the built plug-in the way a host does, inside the test process: a copy of libselvane.so in a
// folder of its own (hostsim::PluginCopy, with its own config.ini and log folder), loaded on a window thread
// that calls Init with the simulated host and then runs the message loop until the harness stops it.
// One harness runs at a time in a process (Start refuses a second): the copies are links of one library.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "hostsim/app/PluginLibrary.h"
#include "hostsim/plugincopy/PluginCopy.h"
#include "hostsim/services/SimHost.h"
#include "platform/WindowThread.h"
#include "support/FreePort.h"

namespace e2e {

class PluginHarness {
public:
    // configIni: the text of config.ini beside the plug-in; empty means a config.ini with a free port.
    explicit PluginHarness(const std::string& configIni = {}, hostsim::SimHostOptions options = {});
    // No config.ini beside the plug-in at all.
    struct NoConfigIni {};
    explicit PluginHarness(NoConfigIni, hostsim::SimHostOptions options = {});
    ~PluginHarness();

    // Loads and initialises the plug-in; false with the reason in error.
    bool Start(std::string& error);
    void Stop();

    int Port() const { return m_port; }
    hostsim::SimHost& Host() { return m_host; }
    // The plug-in's API log as it is now (empty when none was written).
    std::string ReadApiLog() const;
    // The copy's temporary folder: the library in plugin/, the log folder in xdg/.
    const std::string& Folder() const;
    // The copy of the plug-in, with its config.ini beside it: vorn-host may load it instead (without Start).
    const std::string& PluginPath() const;
    IVkPluginMoudle* Module() const { return m_library.Module(); }
    // Unloads the library on the window thread as a host may, without calling UnInit first.
    void UnloadWithoutUnInit();
    // Runs fn on the window thread (between its messages) and returns once it has run.
    void RunOnWindowThread(const std::function<void()>& fn);
    // The thread that runs the plug-in's windows (0 before Start).
    platform::ThreadHandle WindowThread() const { return m_windowThreadHandle; }
    // The window RunOnWindowThread sends to (its sends are not the plug-in's).
    platform::HWND InvokerWindow() const { return m_invoker; }

private:
    void WindowThreadMain(std::string& error, platform::Event& ready);
    void PreparePluginFolder();

    std::unique_ptr<hostsim::PluginCopy> m_copy;
    std::string m_copyError;  // why there is no copy or no config.ini
    int m_port = 0;
    hostsim::SimHost m_host;
    hostsim::PluginLibrary m_library;
    std::thread m_windowThread;
    platform::ThreadHandle m_windowThreadHandle = 0;
    platform::HWND m_invoker = 0;
    bool m_started = false;
};

using testsupport::FreeLoopbackPort;

}  // namespace e2e
