#pragma once
// Runs vorn-host as a child process for the tests: standard error goes to a file, the fake plug-in's
// records arrive on a pipe (descriptor 3 in the child), and exit is awaited through a pidfd. Shared by the
// host program's tests and the end-to-end tests that need the plug-in in a process of its own.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class HostProcess {
public:
    HostProcess() = default;
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;
    ~HostProcess();

    bool Start(const std::vector<std::string>& args);
    // The next record line of the fake plug-in, or nothing when none came before the deadline (or EOF).
    std::optional<std::string> NextRecord(std::chrono::milliseconds timeout);
    // The exit status, or nothing when the process still runs after the timeout.
    std::optional<int> WaitExit(std::chrono::milliseconds timeout);
    bool Signal(int signal) const;
    std::string Stderr() const;
    // Waits until the standard error holds text; false when it does not before the deadline or the exit.
    bool WaitForStderr(const std::string& text, std::chrono::milliseconds timeout) const;
    pid_t Pid() const { return m_pid; }

private:
    std::string m_folder;
    pid_t m_pid = -1;
    int m_pidFd = -1;
    int m_records = -1;
    std::string m_pending;
    std::optional<int> m_exit;
};
