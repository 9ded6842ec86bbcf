#pragma once
// vorn-host as the soak runs it: a process of its own with a copy of the plug-in and its config.ini in a
// temporary folder, listening on a free loopback port. A reader thread drains its standard error (the
// plug-in's debug lines would otherwise fill the pipe and stall the host) and watches for sanitizer reports.
// Owned and driven by the soak's main thread.
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hostsim/plugincopy/PluginCopy.h"

class SoakHost {
public:
    struct Exit {
        bool exited = false;  // ended by itself with a status (false: by a signal)
        int status = 0;       // exit status, or the signal's number
        bool inTime = true;   // it stopped after SIGTERM without being killed
    };

    // Null (with a reason in error) when vorn-host does not start or does not report that it runs in time.
    static std::unique_ptr<SoakHost> Start(const std::string& hostPath, const std::string& pluginPath,
                                           const std::vector<std::string>& hostOptions, std::string& error);
    ~SoakHost();
    SoakHost(const SoakHost&) = delete;
    SoakHost& operator=(const SoakHost&) = delete;

    int Port() const { return m_port; }
    pid_t Pid() const { return m_pid; }
    // VmRSS of the host in KiB; nullopt once it has gone.
    std::optional<std::uint64_t> ResidentKiB() const;
    // User and system time of all its threads so far; 0 once it has gone.
    double CpuSeconds() const;
    // The host ended by itself (a crash) before Stop.
    bool Gone();
    // SIGTERM, then waits for the end (the plug-in's UnInit and, under the sanitizers, the leak check).
    Exit Stop();
    // Operation -> calls, as the host wrote them at its end (empty when it wrote none).
    std::map<std::string, std::uint64_t> CallCounts() const;
    // Sanitizer and crash lines of its standard error.
    std::vector<std::string> Alarms() const;
    std::string OutputTail() const;

private:
    SoakHost(pid_t pid, int port, std::unique_ptr<hostsim::PluginCopy> copy, int output);
    // One start on a port found free a moment before, which another program may have taken since.
    static std::unique_ptr<SoakHost> StartOnce(const std::string& hostPath, const std::string& pluginPath,
                                               const std::vector<std::string>& hostOptions,
                                               std::string& error);
    void ReadOutput();
    bool WaitForRunning(int seconds);

    const pid_t m_pid;
    const int m_port;
    const std::unique_ptr<hostsim::PluginCopy> m_copy;  // the call counts are written into its folder
    const int m_output;
    std::optional<Exit> m_exit;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_running = false;
    bool m_outputEnded = false;
    std::string m_pendingLine;
    std::string m_tail;
    std::vector<std::string> m_alarms;
    std::thread m_reader;
};
