/*
 * Runs a built program in throwaway folders and lets a test wait for what it does. ProgramWorld
 * lays out the folders, writes the settings and builds the child's environment, then hands a
 * TarvikProcess the spawn; the test controls and awaits the child through that object. FolderWatch
 * reports file events independently of the process, so it has to be constructed before Start or
 * early events are missed. Failures and timeouts come back as return values for the test to assert
 * on.
 */
#pragma once
// The real program tarvik run as a child process in a private world: its own program folder (a hard link
// to the built program, with plugin/vkplugin.ini beside it), $XDG_DATA_HOME, $HOME and $XDG_RUNTIME_DIR in
// a temporary folder, the offscreen Qt platform. Waits use pidfd and inotify with deadlines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tarvik/app/TarvikApp.h"

extern char** environ;

class TarvikProcess {
public:
    TarvikProcess() = default;
    TarvikProcess(const TarvikProcess&) = delete;
    TarvikProcess& operator=(const TarvikProcess&) = delete;
    ~TarvikProcess() {
        // A test that leaves early still ends and reaps its child here. Once m_ended is set the
        // pid has been reaped and may belong to another process, so it is not signalled again.
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            WaitForExit(std::chrono::seconds(30));
        }
        if (m_pidfd >= 0) ::close(m_pidfd);
    }

    bool Start(const std::string& program, const std::vector<std::string>& environment,
               const std::string& errorLog) {
        std::vector<char*> envp;
        // The pointers borrow the strings in environment, which stay alive until posix_spawn
        // returns. The list ends with a null pointer, as the call requires.
        for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 2 is the child's standard error. Appending keeps the output of earlier runs
        // when one world starts the program several times.
        posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        const int result = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (result != 0) return false;
        // The child has not been waited for yet, so its pid still names it here even if it has
        // already exited.
        m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
        return m_pidfd >= 0;
    }

    // A pidfd becomes readable when its process ends, so a poll with no wait that reports nothing
    // means the child still runs.
    bool IsRunning() {
        pollfd fd{m_pidfd, POLLIN, 0};
        return ::poll(&fd, 1, 0) == 0;
    }

    // True once the process has ended within the limit; its wait status is kept.
    bool WaitForExit(std::chrono::milliseconds limit) {
        // A timeout leaves m_ended false, so the caller may wait again. After a successful poll
        // the child has ended and waitpid collects its status without blocking.
        pollfd fd{m_pidfd, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(limit.count())) != 1) return false;
        ::waitpid(m_pid, &m_status, 0);
        m_ended = true;
        return true;
    }

    void Signal(int signal) { ::kill(m_pid, signal); }

    // The most memory the running process has held resident so far (VmHWM), in bytes; -1 if unknown.
    int64_t PeakResidentBytes() const {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            // The kernel gives this figure in kB: for "VmHWM: 2048 kB", stoll skips the blanks,
            // stops at the unit and yields 2048, which becomes 2097152 bytes. An ended process has
            // no such line, so ask while it runs.
            if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
        }
        return -1;
    }
    // A child killed by a signal fails WIFEXITED, so a test that sends SIGTERM passes only if the
    // program handles it and returns 0.
    bool ExitedCleanly() const { return m_ended && WIFEXITED(m_status) && WEXITSTATUS(m_status) == 0; }
    int Status() const { return m_status; }

private:
    pid_t m_pid = -1;
    int m_pidfd = -1;
    int m_status = 0;
    bool m_ended = false;
};

// Watches folders for a file of a name being written and closed (or created), or for any events.
class FolderWatch {
public:
    FolderWatch(const std::string& folder, uint32_t events) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        AddFolder(folder, events);
    }
    ~FolderWatch() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    void AddFolder(const std::string& folder, uint32_t events) {
        // inotify can only watch a folder that exists, and the program may not have created it
        // yet. The watch does not cover subfolders.
        std::filesystem::create_directories(folder);
        if (m_fd >= 0) inotify_add_watch(m_fd, folder.c_str(), events);
    }

    bool WaitFor(const std::string& name, std::chrono::milliseconds limit) {
        // Events about the watched folder itself carry no name and have len 0. Events read before
        // the match are consumed, so await names in the order they occur.
        return WaitForEvent(
            [&name](const inotify_event& event) { return event.len > 0 && name == event.name; }, limit);
    }

    // True once count events of the watched folders have been read (the kernel merges an event that repeats
    // the one before it unread).
    bool WaitForEvents(int count, std::chrono::milliseconds limit) {
        int seen = 0;
        return WaitForEvent([&seen, count](const inotify_event&) { return ++seen >= count; }, limit);
    }

private:
    template <class Wanted>
    bool WaitForEvent(Wanted wanted, std::chrono::milliseconds limit) {
        // The deadline is fixed once, so a stream of unwanted events cannot prolong the wait.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd fd{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) != 1) return false;
            alignas(inotify_event) char buffer[4096];
            const ssize_t length = ::read(m_fd, buffer, sizeof(buffer));
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                if (wanted(*event)) return true;
                // Records vary in length because the name is padded with null bytes. For
                // "histdata.log", a 16-byte header and a len of 16 put the next record 32 bytes
                // on.
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int m_fd;
};

class ProgramWorld {
public:
    ProgramWorld() {
        char pattern[] = "/tmp/tarvik-program-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_root = made ? made : "/tmp";
        for (const char* folder : {"/prog/plugin", "/xdg", "/runtime"})
            std::filesystem::create_directories(m_root + folder);
        std::error_code error;
        // A hard link cannot cross file systems, so when linking fails the program is copied
        // instead.
        std::filesystem::create_hard_link(TARVIK_PROGRAM_PATH, Program(), error);
        if (error) std::filesystem::copy_file(TARVIK_PROGRAM_PATH, Program());
        std::ofstream(m_root + "/lsan.supp") << "leak:libfontconfig\n";
        std::filesystem::create_directories(DataDir());
    }
    ~ProgramWorld() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    std::string Program() const { return m_root + "/prog/tarvik"; }
    std::string DataDir() const { return m_root + "/xdg/Vorn/1.0/Common/HistData/"; }
    const std::string& Root() const { return m_root; }
    std::string ErrorLog() const { return m_root + "/stderr.txt"; }
    std::string RuntimeDir() const { return m_root + "/runtime"; }
    std::string PluginDir() const { return m_root + "/prog/plugin"; }

    // True when no process holds the program's single-instance lock of this world.
    bool InstanceLockIsFree() const {
        // flock conflicts with a lock held through another open of the same file, so the attempt
        // fails at once while the program holds it. A missing lock file is created and counts as
        // free; one that cannot be opened counts as held. Closing the descriptor drops the lock
        // taken here.
        const std::string path = RuntimeDir() + "/" + kTarvikInstanceGuid + ".lock";
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return free;
    }

    std::string SettingsFile() const { return PluginDir() + "/vkplugin.ini"; }

    // The whole day open, every market and type wanted; lineEnd ends each line.
    void WriteSettings(const std::string& serverUrl, bool enabled = true,
                       const char* lineEnd = "\r\n") const {
        // Opening truncates the file, so a later call replaces the earlier settings.
        std::ofstream file(SettingsFile(), std::ios::binary);
        for (const std::string& line :
             {std::string("[pluginhost]"), std::string("download_hist_enable=") + (enabled ? "1" : "0"),
              std::string("download_hist_time_start=0000"), std::string("download_hist_time_end=2359"),
              std::string("download_kline_type=day|min5"), std::string("download_market=hk|us|cn"),
              "hist_data_server_url=" + serverUrl})
            file << line << lineEnd;
    }

    bool Start(TarvikProcess& process) const { return Start(process, ErrorLog()); }

    // The same with the program's standard error appended to errorLog.
    bool Start(TarvikProcess& process, const std::string& errorLog) const {
        const auto replaced = [](const std::string& entry) {
            // Each name keeps its "=" and must match at the start, so "HOME=" matches neither
            // "XDG_DATA_HOME=/x" nor "HOMEDIR=/x".
            for (const char* name :
                 {"XDG_DATA_HOME=", "HOME=", "XDG_RUNTIME_DIR=", "QT_QPA_PLATFORM=", "LSAN_OPTIONS="}) {
                if (entry.rfind(name, 0) == 0) return true;
            }
            return false;
        };
        std::vector<std::string> environment;
        // Inherited values of the replaced names are dropped first, so the child sees one entry
        // for each and never the developer's own folders. Everything else passes through
        // unchanged.
        for (char** entry = environ; *entry; ++entry) {
            if (!replaced(*entry)) environment.emplace_back(*entry);
        }
        environment.push_back("XDG_DATA_HOME=" + m_root + "/xdg");
        environment.push_back("HOME=" + m_root);
        environment.push_back("XDG_RUNTIME_DIR=" + m_root + "/runtime");
        environment.push_back("QT_QPA_PLATFORM=offscreen");
        environment.push_back("LSAN_OPTIONS=suppressions=" + m_root + "/lsan.supp");
        return process.Start(Program(), environment, errorLog);
    }

private:
    std::string m_root;
};
