/*
 * Runs a server in a forked child and measures it from the parent, through /proc and the files in
 * its data folder. A floor server inherits a socket that already listens, so it needs no start-up
 * wait; vorn-host is given a port through its configuration and counts as started once its
 * standard error holds the expected word. The object owns the child, the plug-in copy and the
 * pipe's read end until it is destroyed.
 */
#include "ServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Port 0 lets the kernel pick a free port, which PortOf then reads back.
int LoopbackListener(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int PortOf(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// Reads the child's output until a line holding word arrives or 10 s pass.
bool WaitForWord(int fd, const std::string& word) {
    // Keeps all the output so far, so a word split over two reads is still found. The 10 s limit
    // starts afresh with each poll.
    std::string seen;
    char buffer[512];
    while (seen.find(word) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return false;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

ServerProcess::ServerProcess(pid_t pid, int port, std::unique_ptr<hostsim::PluginCopy> copy, int output)
    : m_pid(pid), m_port(port), m_copy(std::move(copy)), m_output(output) {}

// Waiting reaps the child and also makes sure it is gone before m_copy, destroyed after this body,
// removes the files it was using.
ServerProcess::~ServerProcess() {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    if (m_output >= 0) close(m_output);
}

std::unique_ptr<ServerProcess> ServerProcess::StartFloor(FloorServer::Mode mode) {
    const int listener = LoopbackListener(0);
    if (listener < 0) return nullptr;
    const int port = PortOf(listener);
    const pid_t pid = fork();
    // Run never returns, so the child does not go on into the parent's code below.
    if (pid == 0) FloorServer(listener, mode).Run();
    close(listener);
    if (pid < 0) return nullptr;
    return std::unique_ptr<ServerProcess>(new ServerProcess(pid, port, nullptr, -1));
}

std::unique_ptr<ServerProcess> ServerProcess::StartHost(const std::string& hostPath,
                                                        const std::string& pluginPath,
                                                        const std::vector<std::string>& hostOptions) {
    std::string error;
    std::unique_ptr<hostsim::PluginCopy> copy = hostsim::PluginCopy::Make(pluginPath, "vorn-bench", error);
    if (copy == nullptr) return nullptr;
    // This listener only finds a port number; it is closed so that vorn-host can bind the same
    // one.
    const int probe = LoopbackListener(0);
    const int port = PortOf(probe);
    close(probe);
    if (!copy->WriteConfigIni(hostsim::PluginCopy::ListenConfigIni("127.0.0.1", std::to_string(port)), error))
        return nullptr;
    const std::string folder = copy->Folder();
    const std::string plugin = copy->LibraryPath();

    int output[2];
    // O_CLOEXEC closes both pipe ends at exec, but the duplicate that dup2 puts on standard error
    // does not inherit the flag and stays open.
    if (pipe2(output, O_CLOEXEC) != 0) return nullptr;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDERR_FILENO);
        // Set in the child alone, this places the logs in the copy's folder, where ApiLogBytes
        // looks for them.
        setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
        std::vector<const char*> argv = {hostPath.c_str(), "--plugin", plugin.c_str()};
        for (const std::string& option : hostOptions) argv.push_back(option.c_str());
        argv.push_back(nullptr);
        execv(hostPath.c_str(), const_cast<char* const*>(argv.data()));
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers inherited
        // from the parent.
        _exit(127);
    }
    // While the parent held a write end, a child that died early would not show as end of file,
    // and WaitForWord would sit out its time limit.
    close(output[1]);
    auto process = std::unique_ptr<ServerProcess>(new ServerProcess(pid, port, std::move(copy), output[0]));
    if (pid < 0 || !WaitForWord(output[0], "running")) return nullptr;
    return process;
}

std::unique_ptr<ServerProcess> ServerProcess::StartBuiltHost(const std::vector<std::string>& hostOptions) {
    // A variable set to an empty string counts as unset.
    const auto pathOf = [](const char* variable, const char* built) {
        const char* value = std::getenv(variable);
        return std::string(value != nullptr && value[0] != '\0' ? value : built);
    };
    return StartHost(pathOf("BENCH_HOST", VORN_HOST_PATH), pathOf("BENCH_PLUGIN", SELVANE_PLUGIN_PATH),
                     hostOptions);
}

double ServerProcess::CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name in parentheses: state is the 3rd, utime the 14th and stime the 15th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Counting starts at 3 because the text was cut after the command name, field 2. With 100
    // ticks per second, utime 250 and stime 50 give 3.0 s.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// With the error_code overload, a log folder that does not exist yet gives an empty loop and so 0
// bytes.
long long ServerProcess::ApiLogBytes() const {
    if (m_copy == nullptr) return 0;
    std::error_code error;
    long long bytes = 0;
    // The data folder vorn-host was given, as StartHost sets it; the log's name holds the day it was made.
    for (const auto& entry :
         std::filesystem::directory_iterator(m_copy->Folder() + "/xdg/vorn/1.0/logs", error)) {
        if (entry.is_regular_file(error)) bytes += static_cast<long long>(entry.file_size(error));
    }
    return bytes;
}
