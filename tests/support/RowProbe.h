#pragma once
// The routing check of the tests that walk a service's protocol table through the plug-in: each row's
// request, then two markers. A push row gets the 404 of a number nobody serves. A request row is answered
// under its own number by its handler, which alone takes that number (a handler drops a request of another
// number): a request routed to no handler would get that 404, one routed to another handler no reply. The
// user switch is never answered; its handler shows itself by its call to the host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "selvane/service/ProtocolTable.h"
#include "support/ApiText.h"

namespace testsupport {

inline constexpr int kUserSwitchProtocol = 1037;
inline constexpr int kLastQuoteProtocol = 1999;
inline constexpr int kUnlockProtocol = 6006;

// A quote row's number alone; the user switch reaches the host only with its fields, and a trade request
// is read only with its cookie, an environment that both markets have and (a subscription) what it
// subscribes. The unlock, which comes before the subscriptions, gives the simulated host's password so
// that they are not parked until one.
template <class Row>
std::string RowProbeLine() {
    if constexpr (Row::kProtocol == kUserSwitchProtocol) {
        return e2e::QuoteRequest(
            kUserSwitchProtocol,
            R"("Cookie":"1","UserID":"77","PasswordMD5":"0123456789abcdef0123456789abcdef")");
    } else if constexpr (Row::kProtocol == kUnlockProtocol) {
        return e2e::RequestWithParam(kUnlockProtocol, R"({"Cookie":"7","Password":"123456"})");
    } else if constexpr (Row::kProtocol > kLastQuoteProtocol) {
        return e2e::RequestWithParam(
            Row::kProtocol,
            R"({"Cookie":"7","EnvType":"0","FirstPush":"0","OrderID":"","SubDeal":"1","SubOrder":"1"})");
    } else {
        return R"({"Version":"1","Protocol":")" + std::to_string(Row::kProtocol) + R"("})";
    }
}

// before: what came ahead of the markers; switches: the host's user switches before and after the line.
template <class Row>
void ExpectRowReachedItsHandler(const std::vector<std::string>& before, std::size_t switchesBefore,
                                std::size_t switchesAfter) {
    const std::string number = std::to_string(Row::kProtocol);
    const std::string unknown = e2e::ReplyText(number, "404", "协议号错误！");
    if constexpr (Row::kRole == ProtocolRole::Push) {
        EXPECT_EQ(before, std::vector<std::string>{unknown}) << number;
    } else if constexpr (Row::kProtocol == kUserSwitchProtocol) {
        EXPECT_TRUE(before.empty()) << number;
        EXPECT_EQ(switchesAfter, switchesBefore + 1) << number;
    } else {
        EXPECT_THAT(before, testing::ElementsAre(testing::AllOf(
                                testing::HasSubstr(R"("Protocol":")" + number + "\""), testing::Ne(unknown))))
            << number;
    }
}

}  // namespace testsupport
