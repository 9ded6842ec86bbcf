#pragma once
// Runs vorn-host as a child process for the tests: standard error is read on a thread of its own into a
// text the test can wait on, the fake plug-in's records arrive on a pipe (descriptor 3 in the child), and
// exit is awaited through a pidfd. The child's home, data folder and temp folder lie in a folder of its own.
// Driven from the test's thread; shared by the host program's tests and the end-to-end tests that need the
// plug-in in a process of its own.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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
    // The exit status, or nothing when the process still runs after the timeout. Once it is known, all of
    // standard error has been read.
    std::optional<int> WaitExit(std::chrono::milliseconds timeout);
    bool Signal(int signal) const;
    // Standard error as far as it has been read.
    std::string Stderr() const;
    // True once standard error holds text; false when it ended or the time ran out first.
    bool WaitForStderr(const std::string& text, std::chrono::milliseconds timeout);
    pid_t Pid() const { return m_pid; }
    // The child's TMPDIR.
    std::string TempFolder() const { return m_folder + "/tmp"; }
    // The child's XDG_DATA_HOME.
    const std::string& DataFolder() const { return m_folder; }

private:
    void ReadStderr(int fd);

    std::string m_folder;
    pid_t m_pid = -1;
    int m_pidFd = -1;
    int m_records = -1;
    std::string m_pending;
    std::optional<int> m_exit;

    mutable std::mutex m_lock;
    std::condition_variable m_stderrChanged;
    std::string m_stderr;
    bool m_stderrEnded = false;
    std::thread m_stderrReader;
};
