#pragma once
// One-shot probes of a listener at any loopback address (the test client only knows 127.0.0.1).
#include <string>

namespace e2e {

bool CanConnect(const std::string& ip, int port);
// Connects, sends request and returns what arrived up to the first "\r\n\r\n" within 5 s (empty when
// nothing did or the connection failed).
std::string ProbeReply(const std::string& ip, int port, const std::string& request);
// TCP sockets of this process that listen, at any address (IPv4 or IPv6).
int ListeningSocketsOfThisProcess();

}  // namespace e2e
