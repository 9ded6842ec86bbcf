#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "HandOffWatch.h"
#include "LogLineWindow.h"
#include "LoopbackProbe.h"
#include "support/ApiText.h"
#include "support/PluginHarness.h"
#include "support/TcpClient.h"

namespace {

using e2e::Reply403;
using e2e::Request403;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr const char* kClosedCall = "IHostQuoteRequest::NotifySocketClosed";

class Connections : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_plugin.Start(error)) << error;
    }
    static void ExpectServed(testsupport::TcpClient& client, int protocol) {
        ASSERT_TRUE(client.Send(Request403(protocol) + "\r\n"));
        const auto reply = client.ReadMessage();
        ASSERT_TRUE(reply.has_value()) << "protocol " << protocol;
        EXPECT_EQ(*reply, Reply403(protocol));
    }
    hostsim::CallRecorder& Recorder() { return m_plugin.Host().Recorder(); }
    void ExpectStoppedByUnload(testsupport::TcpClient& client) {
        m_plugin.UnloadWithoutUnInit();
        EXPECT_TRUE(client.WaitForClose());
        EXPECT_FALSE(testsupport::TcpClient(m_plugin.Port()).Connected());
        const std::string log = m_plugin.ReadApiLog();
        EXPECT_EQ(e2e::CountOf(log, "] CPluginNetwork::AccpetLoop wait exit\r\n"), 1u) << log;
        EXPECT_EQ(e2e::CountOf(log, "] CPluginNetwork::AccpetLoop end...\r\n"), 1u) << log;
    }

    e2e::PluginHarness m_plugin;
};

TEST_F(Connections, SixtyFourServedTheSixtyFifthClosedAtOnceANewOneAcceptedAfterOneLeaves) {
    std::vector<std::unique_ptr<testsupport::TcpClient>> clients;
    for (int i = 0; i < 64; ++i) {
        clients.push_back(std::make_unique<testsupport::TcpClient>(m_plugin.Port()));
        ASSERT_TRUE(clients.back()->Connected());
        ExpectServed(*clients.back(), 9000 + i);
    }

    testsupport::TcpClient refused(m_plugin.Port());
    ASSERT_TRUE(refused.Connected());  // the kernel accepts; the server closes it
    const auto before = steady_clock::now();
    EXPECT_TRUE(refused.WaitForClose(std::chrono::seconds(5)));
    EXPECT_LT(steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_EQ(e2e::CountOf(m_plugin.ReadApiLog(),
                           "] CPluginNetwork::AccpetLoop Error - Only Support Conntect Count = 64\r\n"),
              1u);
    EXPECT_EQ(Recorder().Count(kClosedCall), 0u);  // never registered, never reported

    // The services drop a connection while the receive thread still holds the socket lock, so once the
    // host has been told, the accept thread sees the slot free.
    clients.front().reset();
    ASSERT_TRUE(Recorder().WaitForCount(kClosedCall, 1, std::chrono::seconds(5)));
    testsupport::TcpClient newcomer(m_plugin.Port());
    ExpectServed(newcomer, 9100);
    ExpectServed(*clients.back(), 9101);
}

TEST_F(Connections, ClientDisconnectingMidLineIsReportedOnceAndOthersGoOn) {
    e2e::HandOffWatch watch(m_plugin.InvokerWindow());
    testsupport::TcpClient other(m_plugin.Port());
    ExpectServed(other, 9200);
    {
        testsupport::TcpClient leaving(m_plugin.Port());
        ExpectServed(leaving, 9201);
        const std::size_t seen = watch.Count();
        ASSERT_TRUE(leaving.Send(Request403(9202).substr(0, 15)));
        ASSERT_TRUE(watch.WaitForMoreThan(seen));
        leaving.ShutdownWrite();
        // The server closes its side only after it has logged the close.
        EXPECT_TRUE(leaving.WaitForClose());
    }
    ExpectServed(other, 9203);
    const auto closed = Recorder().CallsOf(kClosedCall);
    ASSERT_EQ(closed.size(), 1u);
    const long long handle = closed.front().numbers.at(0);
    EXPECT_EQ(e2e::CountOf(m_plugin.ReadApiLog(),
                           "] CPluginNetwork::NotifySocketClosed socket=" + std::to_string(handle) +
                               " Reason:RecvLoop - BytesTrans=0  badSocket=0\r\n"),
              1u);
    // The half line went with its connection: a new connection starts clean.
    testsupport::TcpClient next(m_plugin.Port());
    ExpectServed(next, 9204);
    EXPECT_EQ(e2e::CountOf(m_plugin.ReadApiLog(), "ParseRecvData"), 0u);
}

TEST_F(Connections, RequestArrivingTogetherWithThePeersCloseIsDiscarded) {
    testsupport::TcpClient client(m_plugin.Port());
    ExpectServed(client, 9250);
    e2e::HandOffWatch watch(m_plugin.InvokerWindow());
    bool handOffQueued = false;
    m_plugin.RunOnWindowThread([&] {
        // While the first request waits for the busy window thread, the second and the close both
        // arrive, so the next receive finds them together.
        const std::size_t seen = watch.Count();
        if (!client.Send(Request403(9251) + "\r\n")) return;
        handOffQueued = watch.WaitForMoreThan(seen);
        client.Send(Request403(9252) + "\r\n");
        client.ShutdownWrite();
    });
    ASSERT_TRUE(handOffQueued);
    EXPECT_TRUE(client.WaitForClose());
    // The first request's answer may still leave before the connection is dropped; the second gets none.
    EXPECT_TRUE(client.Buffered().empty() || client.Buffered() == Reply403(9251)) << client.Buffered();
    ASSERT_TRUE(Recorder().WaitForCount(kClosedCall, 1, std::chrono::seconds(5)));
    const long long handle = Recorder().CallsOf(kClosedCall).front().numbers.at(0);
    EXPECT_EQ(e2e::CountOf(m_plugin.ReadApiLog(),
                           "] CPluginNetwork::NotifySocketClosed socket=" + std::to_string(handle) +
                               " Reason: RecvLoop Check Close Error -  event waited\r\n"),
              1u);
}

TEST_F(Connections, UnInitWhileAReceiveHandOffIsPendingReturnsPromptlyAndDiscardsIt) {
    testsupport::TcpClient client(m_plugin.Port());
    ExpectServed(client, 9300);
    e2e::HandOffWatch watch(m_plugin.InvokerWindow());
    bool handOffQueued = false;
    steady_clock::duration took{};
    m_plugin.RunOnWindowThread([&] {
        // The window thread is busy here, so the receive thread's hand-off of this request waits for it.
        const std::size_t seen = watch.Count();
        if (!client.Send(R"({"Protocol":"1001","Version":"1","ReqParam":{}})"
                         "\r\n" +
                         Request403(9301) + "\r\n"))
            return;
        handOffQueued = watch.WaitForMoreThan(seen);
        const auto start = steady_clock::now();
        m_plugin.Module()->UnInit();
        took = steady_clock::now() - start;
    });
    EXPECT_TRUE(handOffQueued);
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(Recorder().Count("IHostReport::ReportRequest"), 0u);  // discarded, not routed
    EXPECT_TRUE(client.WaitForClose());  // connections still open are closed by the stop
    EXPECT_EQ(client.Buffered(), "");    // not even the module's own 403 answer
}

TEST_F(Connections, UnInitWhileACloseHandOffIsPendingReturnsPromptly) {
    testsupport::TcpClient client(m_plugin.Port());
    ExpectServed(client, 9350);
    e2e::HandOffWatch watch(m_plugin.InvokerWindow());
    bool handOffQueued = false;
    steady_clock::duration took{};
    m_plugin.RunOnWindowThread([&] {
        // The receive thread reports the close while holding the socket lock and waits for this thread.
        const std::size_t seen = watch.Count();
        client.Close();
        handOffQueued = watch.WaitForMoreThan(seen);
        const auto start = steady_clock::now();
        m_plugin.Module()->UnInit();
        took = steady_clock::now() - start;
    });
    EXPECT_TRUE(handOffQueued);
    EXPECT_LT(took, std::chrono::seconds(2));
}

TEST_F(Connections, InitUnInitInitListensAgain) {
    m_plugin.RunOnWindowThread([&] { m_plugin.Module()->UnInit(); });
    testsupport::TcpClient whileDown(m_plugin.Port());
    EXPECT_FALSE(whileDown.Connected());
    m_plugin.RunOnWindowThread([&] { m_plugin.Module()->Init(m_plugin.Host().Core()); });
    testsupport::TcpClient client(m_plugin.Port());
    ASSERT_TRUE(client.Connected());
    ExpectServed(client, 9400);
    EXPECT_EQ(e2e::CountOf(m_plugin.ReadApiLog(), "] CPluginNetwork::AccpetLoop begin ...\r\n"), 2u);
}

TEST_F(Connections, UnloadingWithoutUnInitStopsTheServerAndClosesItsConnections) {
    testsupport::TcpClient client(m_plugin.Port());
    ASSERT_TRUE(client.Connected());
    ExpectStoppedByUnload(client);
}

// A library with thread_local objects that have destructors stays loaded until their thread ends, so this
// shows that serving a request leaves none behind.
TEST_F(Connections, UnloadingWithoutUnInitAfterARequestStopsTheServer) {
    testsupport::TcpClient client(m_plugin.Port());
    ExpectServed(client, 9450);
    ExpectStoppedByUnload(client);
}

// The listen queue holds the whole connection limit: a burst of local clients connecting at once never
// waits for the kernel's one-second retry of a dropped handshake.
TEST_F(Connections, BurstOfSixtyConnectsRepeatedNeverWaitsForARetry) {
    constexpr int kAtOnce = 60;
    constexpr int kBursts = 10;
    steady_clock::duration slowest{};
    for (int burst = 0; burst < kBursts; ++burst) {
        std::vector<std::unique_ptr<testsupport::TcpClient>> clients(kAtOnce);
        std::vector<steady_clock::duration> took(kAtOnce);
        std::mutex lock;
        std::condition_variable go;
        bool started = false;
        std::vector<std::thread> threads;
        for (int i = 0; i < kAtOnce; ++i) {
            threads.emplace_back([&, i] {
                {
                    std::unique_lock guard(lock);
                    go.wait(guard, [&] { return started; });
                }
                const auto start = steady_clock::now();
                clients[i] = std::make_unique<testsupport::TcpClient>(m_plugin.Port());
                took[i] = steady_clock::now() - start;
            });
        }
        {
            std::lock_guard guard(lock);
            started = true;
        }
        go.notify_all();
        for (std::thread& t : threads) t.join();
        for (int i = 0; i < kAtOnce; ++i) {
            ASSERT_TRUE(clients[i]->Connected()) << "burst " << burst << " client " << i;
            slowest = std::max(slowest, took[i]);
        }
        // Every connection is served, and its slot is free again once the server has closed its side.
        ExpectServed(*clients.back(), 9600 + burst);
        for (auto& client : clients) {
            client->ShutdownWrite();
            ASSERT_TRUE(client->WaitForClose());
        }
    }
    EXPECT_LT(slowest, milliseconds(500));
    EXPECT_EQ(e2e::CountOf(m_plugin.ReadApiLog(), "Only Support Conntect Count"), 0u);
}

// Clients that connect without end cannot fill the disk through the API log: over all connections
// together, at most 20 lines of refused connections and 20 of closed connections are written in any second,
// a line of each kind's own says how many were left out, and every close still reaches the services.

// Long enough to pass two windows of the limit.
constexpr auto kFloodFor = milliseconds(2500);
constexpr auto kFloodDeadline = std::chrono::seconds(60);
// A refused or closed connection's line, or one that says how many were left out, with its time stamp,
// the longest reason and its line end.
constexpr std::size_t kMostBytesPerLine = 160;
constexpr const char* kRefusedLine = "] CPluginNetwork::AccpetLoop Error - Only Support Conntect Count = 64";
const std::regex kRefusedLeftOut(
    R"(\] CPluginNetwork::AccpetLoop Error - (\d+) refused connections not logged$)");
constexpr const char* kClosedLine = "] CPluginNetwork::NotifySocketClosed socket=";
const std::regex kClosedLeftOut(
    R"(\] CPluginNetwork::NotifySocketClosed (\d+) closed connections not logged$)");

struct ConnectFlood {
    e2e::LinesOfKind lines;  // of the kind the connects write
    std::size_t connects = 0;
    steady_clock::duration took{};
};

// Runs connectOnce (a connect that sees the server close it: its log line, written or left out, is decided
// by then) for kFloodFor, then on until the lines left out since the last one written have been told,
// before the next one written: the counts then add up to the connects made.
ConnectFlood FloodWith(const e2e::PluginHarness& plugin, const std::function<bool()>& connectOnce,
                       const char* text, const std::regex& leftOut) {
    ConnectFlood flood;
    const steady_clock::time_point start = steady_clock::now();
    while (steady_clock::now() < start + kFloodFor && connectOnce()) ++flood.connects;
    flood.lines = e2e::CountLinesOfKind(plugin.ReadApiLog(), text, leftOut);
    while (flood.lines.written + flood.lines.leftOut < flood.connects &&
           steady_clock::now() < start + kFloodDeadline && connectOnce()) {
        ++flood.connects;
        flood.lines = e2e::CountLinesOfKind(plugin.ReadApiLog(), text, leftOut);
    }
    flood.took = steady_clock::now() - start;
    return flood;
}

// The bounds every kind keeps.
void ExpectBounded(const ConnectFlood& flood, std::size_t logGrowth) {
    const e2e::LinesOfKind& lines = flood.lines;
    EXPECT_EQ(lines.written + lines.leftOut, flood.connects);
    // The first window's lines, and one written once it had passed.
    EXPECT_GT(lines.written, e2e::kMaxLinesPerWindow);
    EXPECT_LE(lines.written, e2e::MostLinesWithin(flood.took))
        << "flood of " << flood.connects << " connects";
    EXPECT_GT(lines.leftOutLines, 0u);
    EXPECT_LE(lines.leftOutLines, lines.written);  // at most one before each line written
    EXPECT_LE(logGrowth, 2 * e2e::MostLinesWithin(flood.took) * kMostBytesPerLine)
        << "after " << flood.connects << " connects";
}

TEST_F(Connections, RefusedConnectsAtTheLimitLogAtMostTwentyLinesASecondAndSayHowManyWereLeftOut) {
    std::vector<std::unique_ptr<testsupport::TcpClient>> held;
    for (int i = 0; i < 64; ++i) {
        held.push_back(std::make_unique<testsupport::TcpClient>(m_plugin.Port()));
        ExpectServed(*held.back(), 9000 + i);
    }
    const std::size_t logBefore = m_plugin.ReadApiLog().size();
    const ConnectFlood flood = FloodWith(
        m_plugin,
        [&] {
            testsupport::TcpClient refused(m_plugin.Port());
            return refused.Connected() && refused.WaitForClose();
        },
        kRefusedLine, kRefusedLeftOut);
    ExpectBounded(flood, m_plugin.ReadApiLog().size() - logBefore);
    EXPECT_EQ(Recorder().Count(kClosedCall), 0u);  // never registered, never reported
    ExpectServed(*held.front(), 9100);
    ExpectServed(*held.back(), 9101);
}

TEST_F(Connections, ConnectAndCloseChurnLogsAtMostTwentyClosesASecondAndEveryCloseReachesTheServices) {
    const std::size_t logBefore = m_plugin.ReadApiLog().size();
    // The server closes its side once the services have been told of the close.
    const ConnectFlood flood = FloodWith(
        m_plugin,
        [&] {
            testsupport::TcpClient client(m_plugin.Port());
            if (!client.Connected()) return false;
            client.ShutdownWrite();
            return client.WaitForClose();
        },
        kClosedLine, kClosedLeftOut);
    ExpectBounded(flood, m_plugin.ReadApiLog().size() - logBefore);
    EXPECT_EQ(Recorder().Count(kClosedCall), flood.connects);
    EXPECT_EQ(e2e::CountOf(m_plugin.ReadApiLog(), "Only Support Conntect Count"), 0u);
    testsupport::TcpClient after(m_plugin.Port());
    ExpectServed(after, 9200);
}

struct ListenerCase {
    const char* name;
    std::string ipLine;    // the "ip=" line of config.ini, or empty for none
    std::string servedAt;  // where the API answers
    std::string notAt;     // a loopback address it must not answer at (empty: none)
    bool warnsAboutOtherMachines;
};
void PrintTo(const ListenerCase& c, std::ostream* out) {
    *out << c.name;
}

class ListenerConfig : public testing::TestWithParam<ListenerCase> {};

TEST_P(ListenerConfig, ConfigIniPortAndIpAreHonoured) {
    const ListenerCase& c = GetParam();
    const int port = e2e::FreeLoopbackPort();
    e2e::PluginHarness plugin("[selvane]\nport=" + std::to_string(port) + "\n" + c.ipLine);
    std::string error;
    ASSERT_TRUE(plugin.Start(error)) << error;
    EXPECT_EQ(e2e::ProbeReply(c.servedAt, port, Request403(9500) + "\r\n"), Reply403(9500));
    if (!c.notAt.empty()) {
        EXPECT_FALSE(e2e::CanConnect(c.notAt, port));
    }
    const std::string log = plugin.ReadApiLog();
    EXPECT_EQ(e2e::CountOf(log, "is not a loopback address: the API is reachable from other machines"),
              c.warnsAboutOtherMachines ? 1u : 0u)
        << log;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ListenerConfig,
    testing::Values(ListenerCase{"PortOnly", "", "127.0.0.1", "127.0.0.2", false},
                    ListenerCase{"FifteenCharacterAddress", "ip=127.100.200.250\n", "127.100.200.250",
                                 "127.0.0.1", false},
                    ListenerCase{"EmptyIpKeepsTheDefault", "ip=\n", "127.0.0.1", "127.0.0.2", false},
                    ListenerCase{"AllInterfacesWarns", "ip=0.0.0.0\n", "127.0.0.1", "", true}),
    [](const auto& info) { return info.param.name; });

}  // namespace

namespace {

// Holds a loopback port with a listener of its own, as another program would.
class PortHolder {
public:
    explicit PortHolder(int port) : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_listening =
            bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(m_fd, 1) == 0;
    }
    ~PortHolder() { close(m_fd); }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;
    bool Listening() const { return m_listening; }

private:
    int m_fd;
    bool m_listening = false;
};

struct RefusedCase {
    const char* name;
    std::string settings;  // the [selvane] keys; {port} stands for a free port
    std::string failure;   // the log line after "cannot listen on ", {port} as above
    bool portHeldByAnother = false;
};
void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

std::string WithPort(std::string text, int port) {
    for (std::size_t at; (at = text.find("{port}")) != std::string::npos;)
        text.replace(at, 6, std::to_string(port));
    return text;
}

class RefusedListenerConfig : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedListenerConfig, OneLogLineNamesAddressPortAndErrorAndNothingListens) {
    const RefusedCase& c = GetParam();
    const int port = e2e::FreeLoopbackPort();
    std::unique_ptr<PortHolder> holder;
    if (c.portHeldByAnother) {
        holder = std::make_unique<PortHolder>(port);
        ASSERT_TRUE(holder->Listening());
    }
    const int listenersBefore = e2e::ListeningSocketsOfThisProcess();
    e2e::PluginHarness plugin("[selvane]\n" + WithPort(c.settings, port));
    std::string error;
    ASSERT_TRUE(plugin.Start(error)) << error;
    EXPECT_EQ(e2e::ListeningSocketsOfThisProcess(), listenersBefore);
    const std::string log = plugin.ReadApiLog();
    EXPECT_EQ(e2e::CountOf(log, "] CPluginNetwork::AccpetLoop Error - "), 1u) << log;
    EXPECT_EQ(e2e::CountOf(log, "] CPluginNetwork::AccpetLoop Error - cannot listen on " +
                                    WithPort(c.failure, port) + "\r\n"),
              1u)
        << log;
    EXPECT_EQ(e2e::CountOf(log, "] CPluginNetwork::AccpetLoop begin ...\r\n"), 1u) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedListenerConfig,
    testing::Values(RefusedCase{"PortAbove65535", "port=70000\n",
                                "ip=127.0.0.1 port=70000: port not in 1-65535 (Invalid argument)"},
                    RefusedCase{"PortNegative", "port=-1\n",
                                "ip=127.0.0.1 port=-1: port not in 1-65535 (Invalid argument)"},
                    RefusedCase{"PortZero", "port=0\n",
                                "ip=127.0.0.1 port=0: port not in 1-65535 (Invalid argument)"},
                    RefusedCase{"PortNotANumber", "port=api\n",
                                "ip=127.0.0.1 port=api: port not in 1-65535 (Invalid argument)"},
                    RefusedCase{"PortWithTextAfterTheDigits", "port={port}x\n",
                                "ip=127.0.0.1 port={port}x: port not in 1-65535 (Invalid argument)"},
                    RefusedCase{"IPv6Loopback", "port={port}\nip=::1\n",
                                "ip=::1 port={port}: ip not a dotted IPv4 address (Invalid argument)"},
                    RefusedCase{"GroupAbove255", "port={port}\nip=999.1.1.1\n",
                                "ip=999.1.1.1 port={port}: ip not a dotted IPv4 address (Invalid argument)"},
                    RefusedCase{"HostName", "port={port}\nip=localhost\n",
                                "ip=localhost port={port}: ip not a dotted IPv4 address (Invalid argument)"},
                    RefusedCase{"PortHeldByAnotherProgram", "port={port}\n",
                                "ip=127.0.0.1 port={port}: bind failed (Address already in use)", true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
