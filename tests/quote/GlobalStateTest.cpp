/*
 * Checks protocol 1029, which reports the host's login flags, market states, time stamp and
 * version. SetUp puts kState into the fake host, and kStateReply is the full text expected for it,
 * so a change to one needs the same change to the other. The tests show that the request's body
 * has no influence, that each request reads the host anew, and that a request without a readable
 * version is dropped before the host is called.
 */
#include <gtest/gtest.h>

#include <string>

#include "QuoteWorld.h"

namespace quotetest {
namespace {

// The values differ from field to field among the markets, so a mix-up changes the text; -1 covers
// a negative state and the time stamp needs more than 32 bits. The Reserved values must not appear
// in the reply.
const HostGlobalStateRecord kState = {.QuoteLogined = 1,
                                      .TradeLogined = 0,
                                      .Reserved = {9, 9},
                                      .MarketHK = 3,
                                      .MarketHKFuture = 12,
                                      .MarketUS = -1,
                                      .MarketSH = 5,
                                      .MarketSZ = 6,
                                      .TimeStamp = 1500000000123LL,
                                      .Version1 = 2,
                                      .Version2 = 5,
                                      .Version3 = 1};

const std::string kStateReply =
    QuoteReply(1029, "0", "",
               R"({"Market_HK":"3","Market_HKFuture":"12","Market_SH":"5","Market_SZ":"6","Market_US":"-1",)"
               R"("Quote_Logined":"1","TimeStamp":"1500000000123","Trade_Logined":"0","Version":"2.5.1"})");

class GlobalState : public testing::Test {
protected:
    void SetUp() override {
        m_world.OnWindowThread([&] { m_world.host.globalState = kState; });
        // A fatal failure in SetUp makes gtest skip the test body, so a missing connection is
        // reported here and not as a wrong reply.
        ASSERT_TRUE(m_client.Connected());
    }

    QuoteWorld m_world;
    testsupport::TcpClient m_client{m_world.Port()};
};

struct StateTypeCase {
    const char* name;
    std::string request;
};

// Covers values out of range, 99999999999 being too big for 32 bits, a number in place of a
// string, and a body that is empty, absent or an array.
const StateTypeCase kStateTypeCases[] = {
    {"StateTypeZero", QuoteRequest(1029, R"("StateType":"0")")},
    {"StateTypeHuge", QuoteRequest(1029, R"("StateType":"99999999999")")},
    {"StateTypeNegative", QuoteRequest(1029, R"("StateType":"-5")")},
    {"StateTypeAsNumber", QuoteRequest(1029, R"("StateType":1)")},
    {"EmptyBody", QuoteRequest(1029, "")},
    {"NoBody", R"({"Version":"1","Protocol":"1029"})"},
    {"BodyOfTheWrongType", R"({"Version":"1","Protocol":"1029","ReqParam":[1]})"},
};

class GlobalStateAnswers : public GlobalState, public testing::WithParamInterface<StateTypeCase> {};

TEST_P(GlobalStateAnswers, WhateverStateTypeHolds) {
    EXPECT_EQ(Ask(m_client, GetParam().request), kStateReply);
}

INSTANTIATE_TEST_SUITE_P(Cases, GlobalStateAnswers, testing::ValuesIn(kStateTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlobalState, EveryRequestReadsTheHostAgain) {
    EXPECT_EQ(Ask(m_client, QuoteRequest(1029, "")), kStateReply);
    m_world.OnWindowThread([&] {
        // Gives "10.5.0": the parts are joined without padding, and a zero at the end is kept.
        m_world.host.globalState.Version1 = 10;
        m_world.host.globalState.Version3 = 0;
    });
    const std::string again = Ask(m_client, QuoteRequest(1029, "")).value_or("");
    EXPECT_NE(again.find(R"("Version":"10.5.0")"), std::string::npos) << again;
    m_world.OnWindowThread([&] { EXPECT_EQ(m_world.host.Calls("GetGlobalState"), 2); });
}

TEST_F(GlobalState, ReplyEchoesTheRequestsVersionBesideTheHostsVersion) {
    const std::string reply =
        Ask(m_client, R"({"Version":"7","Protocol":"1029","ReqParam":{}})").value_or("");
    // The searched text spans the end of the body and the field after it, so it tells the host's
    // 2.5.1 inside from the echoed 7 outside.
    EXPECT_NE(reply.find(R"("Version":"2.5.1"},"Version":"7"})"), std::string::npos) << reply;
}

TEST_F(GlobalState, UnreadableHeaderGetsNoReply) {
    // A missing Version and one given as a number are both met with silence, whereas protocol 1012
    // answers a request without a version.
    for (const char* request :
         {R"({"Protocol":"1029","ReqParam":{}})", R"({"Version":1,"Protocol":"1029"})"}) {
        ASSERT_TRUE(m_client.Send(std::string(request) + "\r\n"));
    }
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    m_world.OnWindowThread([&] { EXPECT_EQ(m_world.host.Calls("GetGlobalState"), 0); });
}

}  // namespace
}  // namespace quotetest
