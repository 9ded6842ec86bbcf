/*
 * Feeds the plug-in's TCP server one kind of bad input per case and checks that it goes on
 * answering. The single parameterised test opens a steady client and a misbehaving one, lets the
 * case's function loose on the second, then probes the steady client, the misbehaving one where
 * the case expects it to survive, and a newcomer. A probe is a request with an unknown protocol
 * number: its 403 reply is known to the byte and repeats the number, so an answer can be tied to
 * its question.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/ApiText.h"
#include "support/PluginHarness.h"
#include "support/TcpClient.h"

namespace {

using e2e::Reply403;
using e2e::Request403;

std::string RandomBytes(std::size_t count, unsigned seed) {
    // The standard fixes the output of mt19937 for a given seed, so a failing run can be repeated
    // with the same bytes.
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Five lines, each broken in its own way: an object cut off, a mismatched bracket, an empty array
// element, a missing comma and an unclosed string.
void SendMalformedJson(testsupport::TcpClient& c, int) {
    c.Send(
        "{\"Protocol\":\"1001\",\n{]\n[1,2,,]\n{\"Protocol\":\"6003\" \"Version\":\"1\"}\n\"unterminated\n");
}
void SendDeepNesting(testsupport::TcpClient& c, int) {
    // Nothing opened here is ever closed. A parser that recursed once per level would need 200000
    // nested calls for this line and 50000 for the next.
    c.Send(std::string(200000, '[') + "\n");
    std::string objects;
    for (int i = 0; i < 50000; ++i) objects += "{\"a\":";
    c.Send(objects + "\n");
}
void SendHugeLine(testsupport::TcpClient& c, int) {
    const std::string chunk(1024 * 1024, '{');
    // 17 chunks of 1 MiB make one line of 17 MiB, whose end arrives only with the newline below.
    for (int i = 0; i < 17; ++i) c.Send(chunk);
    c.Send("\n");
}
void SendBinaryBytes(testsupport::TcpClient& c, int) {
    c.Send(RandomBytes(256 * 1024, 7));
}
void SendNulBytes(testsupport::TcpClient& c, int) {
    // The NUL is appended as a char because a string built from a literal would end at it. It sits
    // inside the protocol number, between 8 and 001; the second line is 4096 NULs.
    c.Send(std::string("{\"Protocol\":\"8") + '\0' + "001\",\"Version\":\"1\"}\n" + std::string(4096, '\0') +
           "\n");
}
void ResetMidLine(testsupport::TcpClient& c, int) {
    // The first 20 characters end just after the comma and the quote that opens the next key, so
    // the server holds half a line when the reset comes.
    c.Send(Request403(9700).substr(0, 20));
    c.Reset();
}
void ResetWithRequestsInFlight(testsupport::TcpClient& c, int) {
    std::string many;
    for (int i = 0; i < 2000; ++i) many += Request403(9701) + "\n";
    // No reply is read before the reset, so the server may still be working through these lines
    // when the connection goes.
    c.Send(many);
    c.Reset();
}
void HalfClose(testsupport::TcpClient& c, int) {
    c.Send(Request403(9702) + "\n");
    c.ShutdownWrite();
    c.WaitForClose();  // the server sees the end of the stream and closes its side
}
void SixtyFiveConnections(testsupport::TcpClient&, int port) {
    // With the steady client and the attacker, 63 more fill all 64 slots; one more is refused.
    std::vector<std::unique_ptr<testsupport::TcpClient>> crowd;
    for (int i = 0; i < 63; ++i) {
        crowd.push_back(std::make_unique<testsupport::TcpClient>(port));
        crowd.back()->Send(Request403(9703) + "\n");
        crowd.back()->ReadMessage();
    }
    testsupport::TcpClient refused(port);
    refused.WaitForClose();
    // Gives the slots back, since the test connects a newcomer afterwards.
    for (auto& client : crowd) client->Reset();
}

struct BadInputCase {
    const char* name;
    // port is for a case that opens further connections of its own; the others leave it unnamed.
    void (*attack)(testsupport::TcpClient& attacker, int port);
    bool attackerStillServed;  // the attacking connection itself is still open and answers afterwards
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const BadInputCase& c, std::ostream* out) {
    *out << c.name;
}

class BadInput : public testing::TestWithParam<BadInputCase> {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure here keeps the test body from running, so no client is pointed at a
        // server that did not start.
        ASSERT_TRUE(m_plugin.Start(error)) << error;
    }
    // The probe on a line of its own, whatever the attack left unterminated before it.
    static std::string ProbeLine(int protocol) {
        // For a client with nothing unterminated this is an empty line. It must draw no reply,
        // because ExpectServed compares the very next message.
        std::string line = "\n";
        line += Request403(protocol);
        line += '\n';
        return line;
    }
    static void ExpectServed(testsupport::TcpClient& client, int protocol) {
        ASSERT_TRUE(client.Send(ProbeLine(protocol)));
        const auto reply = client.ReadMessage(std::chrono::seconds(20));
        ASSERT_TRUE(reply.has_value()) << "protocol " << protocol;
        EXPECT_EQ(*reply, Reply403(protocol));
    }
    // The attacker's own bytes may have formed lines that get answers of their own: skip those.
    static void ExpectEventuallyServed(testsupport::TcpClient& client, int protocol) {
        ASSERT_TRUE(client.Send(ProbeLine(protocol)));
        while (true) {
            const auto reply = client.ReadMessage(std::chrono::seconds(20));
            ASSERT_TRUE(reply.has_value()) << "protocol " << protocol;
            // Other replies are dropped and the wait starts afresh; 20 seconds without a message
            // end the loop through the assertion above.
            if (*reply == Reply403(protocol)) return;
        }
    }
    e2e::PluginHarness m_plugin;
};

TEST_P(BadInput, HostKeepsRunningAndOtherConnectionsAreUnaffected) {
    testsupport::TcpClient steady(m_plugin.Port());
    // Both connections are shown to work beforehand, so a later failure points to the input. The
    // probes use 9800 to 9805 once each, which keeps a late reply from passing for another.
    ExpectServed(steady, 9800);
    testsupport::TcpClient attacker(m_plugin.Port());
    ASSERT_TRUE(attacker.Connected());
    ExpectServed(attacker, 9801);

    GetParam().attack(attacker, m_plugin.Port());

    ExpectServed(steady, 9802);
    if (GetParam().attackerStillServed) {
        ExpectEventuallyServed(attacker, 9803);
    }
    testsupport::TcpClient newcomer(m_plugin.Port());
    ExpectServed(newcomer, 9804);
    ExpectServed(steady, 9805);
}

// The name becomes part of the test's name, so it must be unique and consist of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Attacks, BadInput,
                         testing::Values(BadInputCase{"MalformedJson", SendMalformedJson, true},
                                         BadInputCase{"DeepNesting", SendDeepNesting, true},
                                         BadInputCase{"HugeLine", SendHugeLine, true},
                                         BadInputCase{"BinaryBytes", SendBinaryBytes, true},
                                         BadInputCase{"NulBytes", SendNulBytes, true},
                                         BadInputCase{"ResetMidLine", ResetMidLine, false},
                                         BadInputCase{"ResetWithRequestsInFlight", ResetWithRequestsInFlight,
                                                      false},
                                         BadInputCase{"HalfClose", HalfClose, false},
                                         BadInputCase{"SixtyFiveConnections", SixtyFiveConnections, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
