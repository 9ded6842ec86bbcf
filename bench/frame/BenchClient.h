#pragma once
// The one load generator every server is measured with: one connection in ping-pong, or several kept
// busy with a window of requests in flight each. Every request is the same 403 request line.
#include <cstddef>
#include <string>

class BenchClient {
public:
    struct Latency {
        double p50Us;
        double p99Us;
    };

    explicit BenchClient(int port);

    // False when the server does not answer the first request.
    bool Probe();
    Latency PingPong(int roundTrips);
    // A connection left open without traffic (the caller closes it).
    int ConnectIdle() const { return Connect(); }
    // Replies per second over about the given time.
    double Pipelined(int connections, int window, double seconds);

private:
    int Connect() const;

    const int m_port;
    const std::string m_request;
    std::size_t m_replyLength = 0;
};
