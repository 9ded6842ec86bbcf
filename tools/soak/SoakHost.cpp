/*
 * Runs vorn-host as a child process and turns what it leaves behind into results the soak can
 * judge: standard error, /proc entries, exit status and a call count file. Start repeats
 * StartOnce, which forks the host and hands the pipe's read end to a new object, whose reader
 * thread starts at once. That thread fills the tail, the alarms and the running and ended flags
 * under m_lock and signals m_changed, on which WaitForRunning and Stop sleep. The exit status in
 * m_exit has no lock, so Gone and Stop belong to one thread.
 */
#include "tools/soak/SoakHost.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr const char* kCopyPrefix = "vorn-soak";
constexpr const char* kLoopback = "127.0.0.1";
constexpr int kStartSeconds = 60;  // a sanitizer build on a loaded machine is slow to load the plug-in
constexpr int kStopSeconds = 60;
// m_tail may grow to twice this before it is cut back, so the front of the string is not erased on
// every read.
constexpr std::size_t kTailBytes = 16 * 1024;
constexpr int kPortAttempts = 5;
// What vorn-host says when the port it was given was taken before the plug-in could listen on it.
constexpr const char* kPortTaken = "Address already in use";
// Lines of the host's standard error that mean a fault, whatever the exit status says.
constexpr const char* kAlarmWords[] = {"ERROR: AddressSanitizer",  "ERROR: LeakSanitizer", "runtime error:",
                                       "WARNING: ThreadSanitizer", "Segmentation fault",   "Aborted"};

// Binds to port 0, which lets the kernel pick a free port, reads the choice back and releases it
// for the host to bind. Returns -1 when the bind fails.
int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        socklen_t size = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

}  // namespace

SoakHost::SoakHost(pid_t pid, int port, std::unique_ptr<hostsim::PluginCopy> copy, int output)
    : m_pid(pid), m_port(port), m_copy(std::move(copy)), m_output(output) {
    // Started in the body, when every member the thread touches has been initialised.
    m_reader = std::thread([this] { ReadOutput(); });
}

// The order matters: stopping the host ends its output, which lets the reader leave its blocking
// read, and only after the join may the descriptor be closed.
SoakHost::~SoakHost() {
    Stop();
    if (m_reader.joinable()) {
        m_reader.join();
    }
    close(m_output);
}

std::unique_ptr<SoakHost> SoakHost::Start(const std::string& hostPath, const std::string& pluginPath,
                                          const std::vector<std::string>& hostOptions, std::string& error) {
    for (int attempt = 1;; ++attempt) {
        error.clear();
        std::unique_ptr<SoakHost> host = StartOnce(hostPath, pluginPath, hostOptions, error);
        // Only a taken port is worth another try, and it is recognised by the host's own output,
        // which StartOnce puts into error. Any other failure, or the fifth in a row, goes back to
        // the caller with its reason.
        if (host != nullptr || attempt == kPortAttempts || error.find(kPortTaken) == std::string::npos) {
            return host;
        }
    }
}

std::unique_ptr<SoakHost> SoakHost::StartOnce(const std::string& hostPath, const std::string& pluginPath,
                                              const std::vector<std::string>& hostOptions,
                                              std::string& error) {
    std::unique_ptr<hostsim::PluginCopy> copy = hostsim::PluginCopy::Make(pluginPath, kCopyPrefix, error);
    if (copy == nullptr) {
        return nullptr;
    }
    const int port = FreeLoopbackPort();
    if (port <= 0) {
        error = "cannot find a free port";
        return nullptr;
    }
    if (!copy->WriteConfigIni(hostsim::PluginCopy::ListenConfigIni(kLoopback, std::to_string(port)), error)) {
        return nullptr;
    }
    const std::string folder = copy->Folder();
    const std::string plugin = copy->LibraryPath();

    int output[2];
    // Close-on-exec keeps both pipe ends out of the host; the copy that dup2 makes on standard
    // error does not inherit the flag and stays open.
    if (pipe2(output, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return nullptr;
    }
    std::vector<std::string> args = {hostPath, "--plugin", plugin, "--call-counts", folder + "/calls.txt"};
    args.insert(args.end(), hostOptions.begin(), hostOptions.end());
    std::vector<const char*> argv;
    // argv points into the strings of args, so args must not change from here until execv.
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDERR_FILENO);
        setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
        execv(hostPath.c_str(), const_cast<char* const*>(argv.data()));
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the closed pipe ends WaitForRunning at once instead of after its
        // full time-out.
        _exit(127);
    }
    // While the parent held a write end, the reader would never see the end of the output.
    close(output[1]);
    if (pid < 0) {
        close(output[0]);
        error = std::string("fork: ") + std::strerror(errno);
        return nullptr;
    }
    // The object now owns the process, the plug-in copy and the read end, so the failure return
    // below also stops and reaps the host through the destructor.
    std::unique_ptr<SoakHost> host(new SoakHost(pid, port, std::move(copy), output[0]));
    if (!host->WaitForRunning(kStartSeconds)) {
        error = "vorn-host did not report that it runs; its output:\n" + host->OutputTail();
        return nullptr;
    }
    return host;
}

void SoakHost::ReadOutput() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(m_output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Taken after the read, so a quiet host does not block those who want the tail or the
        // alarms.
        std::lock_guard<std::mutex> guard(m_lock);
        if (n <= 0) {
            m_outputEnded = true;
            m_changed.notify_all();
            return;
        }
        m_tail.append(buffer, static_cast<std::size_t>(n));
        if (m_tail.size() > 2 * kTailBytes) {
            m_tail.erase(0, m_tail.size() - kTailBytes);
        }
        m_pendingLine.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        // Only complete lines are searched, so a word split between two reads is still found once
        // the rest of its line arrives.
        while ((end = m_pendingLine.find('\n')) != std::string::npos) {
            const std::string line = m_pendingLine.substr(0, end);
            m_pendingLine.erase(0, end + 1);
            if (line.find("vorn-host: plug-in") != std::string::npos &&
                line.find("running") != std::string::npos) {
                m_running = true;
            }
            for (const char* word : kAlarmWords) {
                // The cap keeps a host that repeats its reports from growing the list without
                // bound.
                if (line.find(word) != std::string::npos && m_alarms.size() < 20) {
                    m_alarms.push_back(line);
                }
            }
        }
        m_changed.notify_all();
    }
}

bool SoakHost::WaitForRunning(int seconds) {
    std::unique_lock<std::mutex> guard(m_lock);
    // The end of the output also wakes the wait, so a host that dies while loading fails at once.
    // One that reported running and then died still counts as started; Gone tells of it later.
    return m_changed.wait_for(guard, std::chrono::seconds(seconds), [this] {
        return m_running || m_outputEnded;
    }) && m_running;
}

std::optional<std::uint64_t> SoakHost::ResidentKiB() const {
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The number follows the six characters of the label: "VmRSS:    5120 kB" gives 5120, as
        // stoull skips the blanks and stops at the unit.
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stoull(line.substr(6));
        }
    }
    return std::nullopt;
}

double SoakHost::CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may itself contain blanks and parentheses, so fields are counted from the
    // last one.
    const std::size_t name = text.rfind(')');
    if (name == std::string::npos) {
        return 0;
    }
    // After the command name: the state is field 3, user time field 14 and system time field 15.
    std::istringstream fields(text.substr(name + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            user = std::stoull(field);
        } else if (i == 15) {
            system = std::stoull(field);
        }
    }
    // Both times are in clock ticks: 250 user and 50 system ticks at 100 per second make 3.0 s.
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool SoakHost::Gone() {
    if (m_exit) {
        return true;
    }
    int status = 0;
    // WNOHANG returns 0 while the host runs. Once it is reaped its pid may be reused, so the
    // result is kept in m_exit and Stop sends no signal.
    if (waitpid(m_pid, &status, WNOHANG) != m_pid) {
        return false;
    }
    m_exit = Exit{WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status), true};
    return true;
}

// Only the first call does the work; later ones, the destructor's included, return the stored
// result.
SoakHost::Exit SoakHost::Stop() {
    if (!m_exit) {
        kill(m_pid, SIGTERM);
        // Its standard error ends when it does; a host that hangs in its shutdown is killed.
        bool ended = false;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            // waitpid has no time-out, so the end of the output stands in for the end of the
            // process.
            ended = m_changed.wait_for(guard, std::chrono::seconds(kStopSeconds),
                                       [this] { return m_outputEnded; });
        }
        if (!ended) {
            kill(m_pid, SIGKILL);
        }
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_exit = Exit{WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status), ended};
    }
    return *m_exit;
}

std::map<std::string, std::uint64_t> SoakHost::CallCounts() const {
    std::map<std::string, std::uint64_t> counts;
    std::ifstream in(m_copy->Folder() + "/calls.txt");
    std::string operation;
    std::uint64_t count = 0;
    while (in >> operation >> count) {
        counts[operation] = count;
    }
    return counts;
}

std::vector<std::string> SoakHost::Alarms() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_alarms;
}

std::string SoakHost::OutputTail() const {
    std::lock_guard<std::mutex> guard(m_lock);
    // Between two cuts m_tail can hold up to twice the limit, so the excess is dropped here.
    return m_tail.size() > kTailBytes ? m_tail.substr(m_tail.size() - kTailBytes) : m_tail;
}
