// After the plug-in has handled a request line that holds a password or a digest, and many more requests
// after it, no copy of that line is left in the memory of the process that runs it; nor is any copy of the
// trade password vorn-host was started with, but its command line. The plug-in runs in vorn-host as a child
// process, which this process scans; the secret is made at run time, so only the request lines this test
// sends (or the command line it starts vorn-host with) can have put it there.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ProcessMemoryScan.h"
#include "hostsim/broker/TradePassword.h"
#include "support/ApiText.h"
#include "support/HostProcess.h"
#include "support/PluginHarness.h"
#include "support/TcpClient.h"

namespace {

using namespace std::chrono_literals;
using e2e::Reply403;
using e2e::Request403;

constexpr int kMoreRequests = 50;
constexpr auto kStartTimeout = 60s;
constexpr auto kReplyTimeout = 20s;

enum class Delivery {
    Whole,              // the line as one write
    Unparsable,         // the line without its last brace
    SplitAcrossBlocks,  // cut inside the secret, the second part sent once the first was handled
};

struct MemoryCase {
    const char* name;
    int protocol;
    const char* key;
    Delivery delivery;
    bool answered;  // the request itself gets a reply (else a 403 probe shows it was handled)
};
void PrintTo(const MemoryCase& c, std::ostream* out) {
    *out << c.name;
}

std::string MadeAtRunTime() {
    std::random_device random;
    return "Mem-" + std::to_string(random()) + "-" + std::to_string(random()) + "-pw";
}

class SecretLinesInMemory : public testing::TestWithParam<MemoryCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_host.Start({"--plugin", m_plugin.PluginPath(), "--trade-password", m_password,
                                  "--tick-ms", "0", "--heartbeat-ms", "0", "--answer-ms", "1"}));
        ASSERT_TRUE(m_host.WaitForStderr("running", kStartTimeout)) << m_host.Stderr();
        m_client.emplace(m_plugin.Port());
        ASSERT_TRUE(m_client->Connected()) << m_host.Stderr();
    }

    // The secret the line carries under the case's key: the password or its digest.
    std::string Secret() const {
        return std::string(GetParam().key) == "Password" ? m_password
                                                         : hostsim::TradePassword::HexDigestOf(m_password);
    }
    std::string Line() const {
        const MemoryCase& c = GetParam();
        const std::string user = c.protocol == 1037 ? R"("UserID":"123",)" : "";
        return R"({"Version":"1","Protocol":")" + std::to_string(c.protocol) +
               R"(","ReqParam":{"Cookie":"1",)" + user + "\"" + c.key + R"(":")" + Secret() + "\"}}";
    }
    void ExpectProbeAnswered(int probe) {
        ASSERT_TRUE(m_client->Send(Request403(probe) + "\r\n"));
        EXPECT_EQ(m_client->ReadMessage(kReplyTimeout), Reply403(probe));
    }
    void ExpectUnlocked() {
        const auto reply = m_client->ReadMessage(kReplyTimeout);
        ASSERT_TRUE(reply.has_value()) << m_host.Stderr();
        EXPECT_NE(reply->find(R"("SvrResult":"0")"), std::string::npos) << *reply;
    }

    const std::string m_password = MadeAtRunTime();
    e2e::PluginHarness m_plugin;  // only its copy of the plug-in and config.ini: vorn-host runs it
    HostProcess m_host;
    std::optional<testsupport::TcpClient> m_client;
};

TEST_P(SecretLinesInMemory, NoCopyOfTheLineIsLeftOnceItAndMoreRequestsWereHandled) {
    const MemoryCase& c = GetParam();
    const std::string line = Line();
    const std::string secret = Secret();
    switch (c.delivery) {
        case Delivery::Whole:
            ASSERT_TRUE(m_client->Send(line + "\r\n"));
            break;
        case Delivery::Unparsable:
            ASSERT_TRUE(m_client->Send(line.substr(0, line.size() - 1) + "\r\n"));
            break;
        case Delivery::SplitAcrossBlocks: {
            // The probe's answer shows that the first part was received and framed before the rest is sent.
            const std::size_t cut = line.find(secret) + secret.size() / 2;
            ASSERT_TRUE(m_client->Send(Request403(9100) + "\r\n" + line.substr(0, cut)));
            ASSERT_EQ(m_client->ReadMessage(kReplyTimeout), Reply403(9100));
            ASSERT_TRUE(m_client->Send(line.substr(cut) + "\r\n"));
            break;
        }
    }
    if (c.answered) {
        ExpectUnlocked();
    } else {
        ExpectProbeAnswered(9101);
    }
    for (int i = 0; i < kMoreRequests; ++i) ExpectProbeAnswered(9200 + i);

    // Either half of the secret with what stood beside it in the line: a whole copy, a half in a block or a
    // partial line.
    const std::size_t half = secret.size() / 2;
    const std::vector<std::string> pieces = {"\"" + std::string(c.key) + R"(":")" + secret.substr(0, half),
                                             secret.substr(half) + "\"}"};
    const pid_t pid = m_host.Pid();
    for (const std::string& piece : pieces) {
        const e2e::MemoryScan scan = e2e::ScanProcessMemory(pid, piece);
        EXPECT_GT(scan.bytesScanned, std::size_t{1} << 20);
        EXPECT_EQ(scan.hits, 0u) << piece;
    }
    // The scan does see the process's memory: the password is on vorn-host's command line.
    EXPECT_GE(e2e::ScanProcessMemory(pid, m_password).hits, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SecretLinesInMemory,
    testing::Values(MemoryCase{"UnlockWithPassword", 6006, "Password", Delivery::Whole, true},
                    MemoryCase{"UnlockWithDigest", 6006, "PasswordMD5", Delivery::Whole, true},
                    MemoryCase{"SwitchUserDigest", 1037, "PasswordMD5", Delivery::Whole, false},
                    MemoryCase{"UnparsableUnlock", 6006, "Password", Delivery::Unparsable, false},
                    MemoryCase{"UnlockSplitAcrossTwoReceiveBlocks", 6006, "Password",
                               Delivery::SplitAcrossBlocks, true}),
    [](const auto& info) { return info.param.name; });

struct CommandLinePasswordCase {
    const char* name;
    std::size_t length;  // a text of up to 15 bytes sits inside a string object, a longer one in the heap
};
void PrintTo(const CommandLinePasswordCase& c, std::ostream* out) {
    *out << c.name;
}

class CommandLinePasswordInMemory : public testing::TestWithParam<CommandLinePasswordCase> {};

// vorn-host reads its trade password from its command line and keeps only the digest: once it runs, the
// password's one copy is the command line itself.
TEST_P(CommandLinePasswordInMemory, OnlyTheArgumentsHoldThePasswordOnceTheHostRuns) {
    std::string password = MadeAtRunTime();
    password.resize(GetParam().length, 'x');
    e2e::PluginHarness plugin;  // only its copy of the plug-in and config.ini: vorn-host runs it
    HostProcess host;
    ASSERT_TRUE(host.Start({"--plugin", plugin.PluginPath(), "--trade-password", password, "--tick-ms", "0",
                            "--heartbeat-ms", "0", "--answer-ms", "1"}));
    ASSERT_TRUE(host.WaitForStderr("running", kStartTimeout)) << host.Stderr();
    testsupport::TcpClient client(plugin.Port());
    ASSERT_TRUE(client.Connected()) << host.Stderr();
    // The digest unlocks; its reply also shows that the host has long been past reading its options.
    ASSERT_TRUE(client.Send(R"({"Version":"1","Protocol":"6006","ReqParam":{"Cookie":"1","PasswordMD5":")" +
                            hostsim::TradePassword::HexDigestOf(password) + "\"}}\r\n"));
    const auto reply = client.ReadMessage(kReplyTimeout);
    ASSERT_TRUE(reply.has_value()) << host.Stderr();
    EXPECT_NE(reply->find(R"("SvrResult":"0")"), std::string::npos) << *reply;

    const e2e::AddressRange arguments = e2e::ArgumentArea(host.Pid());
    ASSERT_LT(arguments.begin, arguments.end);
    const e2e::MemoryScan scan = e2e::ScanProcessMemory(host.Pid(), password, arguments);
    EXPECT_GT(scan.bytesScanned, std::size_t{1} << 20);
    EXPECT_EQ(scan.hits, 0u) << "copies of the password outside the command line";
    EXPECT_EQ(scan.hitsSkipped, 1u) << "the command line holds it once, and the scan sees it there";
}

INSTANTIATE_TEST_SUITE_P(Passwords, CommandLinePasswordInMemory,
                         testing::Values(CommandLinePasswordCase{"HeldInsideTheStringObjects", 12},
                                         CommandLinePasswordCase{"HeldInTheHeap", 40}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
