#pragma once
// A server under measurement, running as a process of its own: a forked floor server, or vorn-host with
// a copy of the plug-in in a temporary folder. Ended with SIGTERM when destroyed.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "FloorServer.h"
#include "hostsim/plugincopy/PluginCopy.h"

class ServerProcess {
public:
    static std::unique_ptr<ServerProcess> StartFloor(FloorServer::Mode mode);
    // Waits for vorn-host's "running" line (the listener is set up before it); null when it does not come.
    // hostOptions go to vorn-host after its --plugin option.
    static std::unique_ptr<ServerProcess> StartHost(const std::string& hostPath,
                                                    const std::string& pluginPath,
                                                    const std::vector<std::string>& hostOptions = {});
    // vorn-host and the plug-in as built, or the programs that BENCH_HOST and BENCH_PLUGIN name (to measure
    // an older build on the same machine at the same time).
    static std::unique_ptr<ServerProcess> StartBuiltHost(const std::vector<std::string>& hostOptions = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return m_port; }
    pid_t Pid() const { return m_pid; }
    // User and system CPU time of all its threads so far.
    double CpuSeconds() const;
    // Bytes of vorn-host's API log so far (0 for a floor server).
    long long ApiLogBytes() const;

private:
    ServerProcess(pid_t pid, int port, std::unique_ptr<hostsim::PluginCopy> copy, int output);

    const pid_t m_pid;
    const int m_port;
    const std::unique_ptr<hostsim::PluginCopy> m_copy;  // removed at the end (null: none)
    const int m_output;                                 // read end of vorn-host's standard error (-1: none)
};
