#include <gtest/gtest.h>

#include <string>

#include "ApiText.h"
#include "PluginHarness.h"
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

struct RoutingCase {
    const char* name;
    std::string request;
    std::string protocolInReply;
};

class ProtocolErrorTable : public ProtocolRouting, public testing::WithParamInterface<RoutingCase> {};

TEST_P(ProtocolErrorTable, OutsideTheRangesGets403) {
    testsupport::TcpClient client(m_plugin.Port());
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Send(GetParam().request + "\r\n"));
    const auto reply = client.ReadMessage();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, Reply403(GetParam().protocolInReply));
}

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
