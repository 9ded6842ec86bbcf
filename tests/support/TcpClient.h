#pragma once
// A blocking loopback client for end-to-end tests: every wait has a deadline, nothing sleeps.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "support/LoopbackConnect.h"

namespace testsupport {

class TcpClient {
public:
    explicit TcpClient(int port) : m_fd(ConnectLoopback(port)) {}
    TcpClient(const char* ip, int port) : m_fd(ConnectLoopbackAt(ip, port)) {}
    ~TcpClient() { Close(); }
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    bool Connected() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    void Close() {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }
    void ShutdownWrite() { shutdown(m_fd, SHUT_WR); }
    // Closes with a reset instead of an orderly shutdown.
    void Reset() {
        linger hard{1, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        Close();
    }

    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // The next message up to and including its "\r\n\r\n", or nothing when none arrives in time.
    std::optional<std::string> ReadMessage(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            if (const auto end = m_buffer.find("\r\n\r\n"); end != std::string::npos) {
                std::string message = m_buffer.substr(0, end + 4);
                m_buffer.erase(0, end + 4);
                return message;
            }
            if (!ReadSome(deadline)) return std::nullopt;
        }
    }

    // True when the server closes the connection before the deadline (data arriving first is kept).
    bool WaitForClose(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (ReadSome(deadline)) {
        }
        return m_closed;
    }

    // Whether anything arrives within the time (used to show that no reply is sent).
    bool NothingArrivesWithin(std::chrono::milliseconds window) {
        const auto deadline = std::chrono::steady_clock::now() + window;
        const std::size_t before = m_buffer.size();
        while (ReadSome(deadline)) {
        }
        return m_buffer.size() == before && !m_closed;
    }

    const std::string& Buffered() const { return m_buffer; }

private:
    bool ReadSome(std::chrono::steady_clock::time_point deadline) {
        if (m_fd < 0 || m_closed) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char chunk[65536];
        const ssize_t n = recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            m_closed = true;
            return false;
        }
        m_buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int m_fd = -1;
    bool m_closed = false;
    std::string m_buffer;
};

}  // namespace testsupport
