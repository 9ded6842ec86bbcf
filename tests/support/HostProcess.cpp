/*
 * Runs the host program in a temporary folder of its own and gives the test two streams from it.
 * Records are lines on descriptor 3, read on the caller's thread by NextRecord; stderr is gathered
 * by a reader thread into m_stderr, guarded by m_lock and announced through m_stderrChanged. The
 * exit is awaited through a pidfd, which can be polled with a time limit.
 */
#include "support/HostProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace {
// Takes a deadline, not a duration, so that repeated calls in a loop share one limit. Time already
// past becomes 0, since a negative timeout would make poll wait without end.
int PollOne(int fd, std::chrono::steady_clock::time_point deadline) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd pfd{fd, POLLIN, 0};
    return poll(&pfd, 1, static_cast<int>(left.count() < 0 ? 0 : left.count()));
}
}  // namespace

HostProcess::~HostProcess() {
    // Once m_exit is set the process has been reaped and its number may belong to another one, so
    // it must not be signalled.
    if (m_pid > 0 && !m_exit) {
        kill(m_pid, SIGKILL);
        WaitExit(std::chrono::seconds(10));
    }
    if (m_stderrReader.joinable()) {
        // The reader ends only at the end of the stderr pipe, which is why the process is killed
        // first.
        m_stderrReader.join();
    }
    for (int fd : {m_pidFd, m_records}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (!m_folder.empty()) {
        std::filesystem::remove_all(m_folder);
    }
}

bool HostProcess::Start(const std::vector<std::string>& args) {
    char folder[] = "/tmp/vorn-hostsim-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return false;
    }
    m_folder = folder;
    std::filesystem::create_directory(TempFolder());
    int pipeFds[2];
    int stderrFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return false;
    }
    if (pipe2(stderrFds, O_CLOEXEC) != 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 stay open across exec, while the original pipe ends close there
    // because of O_CLOEXEC.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
    posix_spawn_file_actions_adddup2(&actions, stderrFds[1], 2);
    std::vector<std::string> argvText = {VORN_HOST_PROGRAM};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken only after the vector is complete, as growing it could move the
    // strings they point into.
    for (std::string& text : argvText) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envText = {"VORN_FAKE_PLUGIN_FD=3", "HOME=" + m_folder,
                                        "XDG_DATA_HOME=" + m_folder, "TMPDIR=" + TempFolder()};
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        // The test's own values are left out, so that each of these names appears once, with the
        // private folder.
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_DATA_HOME=", 0) != 0 &&
            entry.rfind("TMPDIR=", 0) != 0) {
            envText.push_back(entry);
        }
    }
    std::vector<char*> envp;
    for (std::string& text : envText) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    int failed = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held these write ends, neither pipe would ever report its end.
    close(pipeFds[1]);
    close(stderrFds[1]);
    m_records = pipeFds[0];
    // Started even after a failed spawn: the thread then meets the end of the pipe at once and
    // closes the descriptor.
    m_stderrReader = std::thread([this, fd = stderrFds[0]] { ReadStderr(fd); });
    if (failed != 0) {
        m_pid = -1;
        return false;
    }
    m_pidFd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    return m_pidFd >= 0;
}

// Bytes after the first line break wait in m_pending: after reading "a\nb", this call returns "a"
// and "b" stays until its own line break arrives. A timeout, a read error or the end of the pipe
// gives nullopt.
std::optional<std::string> HostProcess::NextRecord(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        if (PollOne(m_records, deadline) <= 0) {
            return std::nullopt;
        }
        char buffer[256];
        ssize_t got = read(m_records, buffer, sizeof(buffer));
        if (got <= 0) {
            return std::nullopt;
        }
        m_pending.append(buffer, static_cast<std::size_t>(got));
    }
}

std::optional<int> HostProcess::WaitExit(std::chrono::milliseconds timeout) {
    if (m_exit || m_pid <= 0) {
        return m_exit;
    }
    if (PollOne(m_pidFd, std::chrono::steady_clock::now() + timeout) <= 0) {
        return std::nullopt;
    }
    int status = 0;
    if (waitpid(m_pid, &status, 0) != m_pid) {
        return std::nullopt;
    }
    // An exit code of 3 is kept as 3; death by SIGKILL, signal 9, becomes 137. Later calls return
    // this stored value.
    m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The pipe ends with the process: what it wrote last is still to be read.
    std::unique_lock<std::mutex> guard(m_lock);
    // The timeout covers only the exit, not this wait for the reader.
    m_stderrChanged.wait(guard, [this] { return m_stderrEnded; });
    return m_exit;
}

void HostProcess::ReadStderr(int fd) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        if (got <= 0) {
            m_stderrEnded = true;
            m_stderrChanged.notify_all();
            break;
        }
        m_stderr.append(buffer, static_cast<std::size_t>(got));
        m_stderrChanged.notify_all();
    }
    close(fd);
}

// Searches all the text gathered since the start, so output from before the call counts too. The
// end of the stream stops the wait early.
bool HostProcess::WaitForStderr(const std::string& text, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_stderrChanged.wait_for(guard, timeout,
                             [&] { return m_stderr.find(text) != std::string::npos || m_stderrEnded; });
    return m_stderr.find(text) != std::string::npos;
}

bool HostProcess::Signal(int signal) const {
    return m_pid > 0 && kill(m_pid, signal) == 0;
}

// Returns a copy, because the reader thread may still be appending.
std::string HostProcess::Stderr() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_stderr;
}
