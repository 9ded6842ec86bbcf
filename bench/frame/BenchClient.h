#pragma once
// The one load generator every server is measured with: one connection in ping-pong, or several kept
// busy with a window of requests in flight each. Every request is the same line (by default a 403 request);
// replies are counted by their "\r\n\r\n" ends, since a quote reply's length follows the market.
#include <cstddef>
#include <string>

class BenchClient {
public:
    struct Latency {
        double p50Us;
        double p99Us;
    };

    explicit BenchClient(int port, std::string requestLine = R"({"Protocol":"8000","Version":"1"})");

    // False when the server does not answer the first request.
    bool Probe();
    Latency PingPong(int roundTrips);
    // A connection left open without traffic (the caller closes it).
    int ConnectIdle() const { return Connect(); }
    // Sends a line on the connection and returns its reply (empty when none came).
    static std::string Exchange(int fd, const std::string& line);
    // Replies per second over about the given time.
    double Pipelined(int connections, int window, double seconds);

private:
    int Connect() const;

    const int m_port;
    const std::string m_request;
};
