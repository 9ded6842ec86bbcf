/*
 * Tests how a request is routed by its protocol number. For numbers inside the service ranges the
 * evidence is the ReportRequest calls that the host's recorder holds; for numbers outside them it
 * is the 403 reply on the socket. The table also covers Protocol members that are missing, are not
 * strings or hold more than a plain number.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/ApiText.h"
#include "support/PluginHarness.h"
#include "support/TcpClient.h"

namespace {

class ProtocolRouting : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_plugin.Start(error)) << error;
    }
    e2e::PluginHarness m_plugin;
};

using e2e::Reply403;
using e2e::Request403;

// Sends each protocol's request, then a 403 request: its answer is sent by the window thread after it has
// handled the earlier lines (whose own answers may come before it). Returns the protocols the host was told
// of, in order.
std::vector<long long> ReportedAfterSending(e2e::PluginHarness& plugin, const std::vector<int>& protocols) {
    testsupport::TcpClient client(plugin.Port());
    std::string lines;
    for (int protocol : protocols)
        lines += R"({"Protocol":")" + std::to_string(protocol) + R"(","Version":"1","ReqParam":{}})" + "\r\n";
    // Everything goes out on one connection with the 403 request last, so its reply marks the end
    // of the batch.
    EXPECT_TRUE(client.Send(lines + Request403(9900) + "\r\n"));
    std::optional<std::string> reply;
    // Replies to the earlier lines are skipped. The loop also ends when no message comes, and the
    // check below then fails.
    do {
        reply = client.ReadMessage();
    } while (reply.has_value() && *reply != Reply403(9900));
    EXPECT_EQ(reply, Reply403(9900));
    std::vector<long long> reported;
    for (const hostsim::RecordedCall& call : plugin.Host().Recorder().CallsOf("IHostReport::ReportRequest")) {
        EXPECT_EQ(call.guid, PLUGIN_GUID_SELVANE);
        reported.push_back(call.numbers.at(0));
    }
    return reported;
}

// The first and last number of three ranges: 1001 to 1999, 6003 to 6999 and 7003 to 7999. The
// numbers just outside these edges, such as 1000, 2000, 6002 and 8000, are in the error table. The
// reports are compared with this list in order.
const std::vector<int> kRangeEdges = {1001, 1999, 6003, 6999, 7003, 7999};

TEST_F(ProtocolRouting, EveryRangeEdgeReachesItsServiceWhichReportsIt) {
    EXPECT_EQ(ReportedAfterSending(m_plugin, kRangeEdges),
              std::vector<long long>(kRangeEdges.begin(), kRangeEdges.end()));
}

// The helper still expects the closing 403 reply, so this also shows that the plug-in starts
// without the report service and goes on answering after requests that no service takes.
TEST(ProtocolRoutingWithoutReport, ServicesThatDidNotInitialiseIgnoreTheirRequests) {
    hostsim::SimHostOptions options;
    options.withheld = {hostsim::HostService::Report};
    e2e::PluginHarness plugin(std::string{}, options);
    std::string error;
    ASSERT_TRUE(plugin.Start(error)) << error;
    EXPECT_TRUE(ReportedAfterSending(plugin, kRangeEdges).empty());
}

// The name becomes the suffix of the test's name, so it must be unique and hold only characters
// that gtest accepts there. The reply's protocol is kept apart from the request because the two
// can differ.
struct RoutingCase {
    const char* name;
    std::string request;
    std::string protocolInReply;
};

// Takes SetUp from ProtocolRouting, so each row runs against a newly started plug-in.
class ProtocolErrorTable : public ProtocolRouting, public testing::WithParamInterface<RoutingCase> {};

TEST_P(ProtocolErrorTable, OutsideTheRangesGets403) {
    testsupport::TcpClient client(m_plugin.Port());
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Send(GetParam().request + "\r\n"));
    // Reads a single message, so the 403 must be the first thing that the client receives.
    const auto reply = client.ReadMessage();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, Reply403(GetParam().protocolInReply));
}

// A Protocol that is missing, not a string or without digits is answered as 0, so the bare number
// 1001 does not reach a service. In "  +8001x" the blanks and the sign are accepted and reading
// stops at the x, which gives 8001. 4294968297 is 2^32 + 1001: cut to 32 bits it would become 1001
// and fall into a valid range, so the row expects the largest 32-bit value, 2147483647, instead.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ProtocolErrorTable,
    testing::Values(RoutingCase{"Zero", R"({"Protocol":"0","Version":"1"})", "0"},
                    RoutingCase{"Negative", R"({"Protocol":"-1001","Version":"1"})", "-1001"},
                    RoutingCase{"BelowQuote", R"({"Protocol":"1000","Version":"1"})", "1000"},
                    RoutingCase{"AboveQuote", R"({"Protocol":"2000","Version":"1"})", "2000"},
                    RoutingCase{"Between", R"({"Protocol":"5000","Version":"1"})", "5000"},
                    RoutingCase{"BelowHK", R"({"Protocol":"6002","Version":"1"})", "6002"},
                    RoutingCase{"BelowUS", R"({"Protocol":"7000","Version":"1"})", "7000"},
                    RoutingCase{"AboveUS", R"({"Protocol":"8000","Version":"1"})", "8000"},
                    RoutingCase{"JsonNumber", R"({"Protocol":1001,"Version":"1"})", "0"},
                    RoutingCase{"Missing", R"({"Version":"1","ReqParam":{}})", "0"},
                    RoutingCase{"Array", R"({"Protocol":["1001"],"Version":"1"})", "0"},
                    RoutingCase{"NoDigits", R"({"Protocol":"abc","Version":"1"})", "0"},
                    RoutingCase{"LeadingBlanksAndSign", R"({"Protocol":"  +8001x","Version":"1"})", "8001"},
                    RoutingCase{"Int32Overflow", R"({"Protocol":"4294968297","Version":"1"})", "2147483647"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
