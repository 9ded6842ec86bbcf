// Every field of every order-side request and subscription given the wrong JSON type, left out, empty, huge
// or negative, and unknown stocks, order ids and environments: each gets the handler's reply or silence,
// and a request the plug-in refuses never becomes an instruction to the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TradeBrokerKit.h"

namespace {

using e2e::Fields;

// A request by its members' JSON texts, so that any member can be any JSON value.
using RawFields = std::vector<std::pair<std::string, std::string>>;

std::string RawRequest(int protocol, const RawFields& body) {
    std::string members;
    for (const auto& [key, json] : body) {
        if (!members.empty()) members += ',';
        members += e2e::Q(key);
        members += ':';
        members += json;
    }
    return e2e::QuoteRequest(protocol, members) + "\r\n";
}

struct RequestCase {
    std::string name;
    int protocol;
    RawFields body;  // a request the plug-in hands to the host
};

// The plug-in's own refusals (the host's have other texts).
bool IsPluginRefusal(const std::string& reply) {
    for (const char* text : {"参数错误！", "请重新解锁！", "参数错误，仿真交易不支持LocalID!"})
        if (reply.find(std::string(R"("ErrDesc":")") + text + "\"") != std::string::npos) return true;
    return false;
}

const char* const kInstructions[] = {"IHostTrade_HK::PlaceOrder",     "IHostTrade_HK::ChangeOrder",
                                     "IHostTrade_HK::SetOrderStatus", "IHostTrade_HK::UnlockTrade",
                                     "IHostTrade_US::PlaceOrder",     "IHostTrade_US::ChangeOrder",
                                     "IHostTrade_US::SetOrderStatus"};

class TradeBadInput : public e2e::BrokerRig {
protected:
    void SetUp() override { StartWith(e2e::QuickBroker()); }

    std::size_t Instructions() {
        std::size_t count = 0;
        for (const char* operation : kInstructions) count += HostCalls(operation).size();
        return count;
    }

    // Sends the request on a connection of its own (unlocked when asked) and returns what came back before
    // the probe; checks that a refusal of the plug-in reached no host.
    void Check(const std::string& name, int protocol, const RawFields& body, bool unlock) {
        SCOPED_TRACE(name);
        auto client = Connect();
        if (unlock) UnlockWithPassword(*client, 99);
        const std::size_t before = Instructions();
        client->Send(RawRequest(protocol, body));
        std::string replies = e2e::ReadUntilProbe(*client);
        // A request the host took is answered later, once the host has answered.
        if (replies.empty() && Instructions() > before) replies = client->ReadMessage().value_or("");
        if (replies.empty() || IsPluginRefusal(replies)) {
            EXPECT_EQ(Instructions(), before) << replies;
        }
        if (!replies.empty()) {
            EXPECT_NE(replies.find(R"("Protocol":")" + std::to_string(protocol) + "\""), std::string::npos);
            EXPECT_NE(replies.find(R"("ErrCode":")"), std::string::npos);
        }
        ++m_checked;
        if (replies.empty()) ++m_silent;
        if (IsPluginRefusal(replies)) ++m_refused;
    }

    int m_checked = 0;
    int m_silent = 0;
    int m_refused = 0;
};

// Each field of each request in turn, given every variant.
TEST_F(TradeBadInput, EveryFieldOfEveryRequestGetsTheHandlersReplyOrSilenceAndRefusalsReachNoHost) {
    auto owner = Connect();
    owner->Send(e2e::TradeRequest(6003, e2e::PlaceFields(1, 1, "00700", 340000, 100)));
    ASSERT_TRUE(owner->ReadMessage());
    long long orderId = 0;
    ASSERT_TRUE(Broker().WaitUntil(std::chrono::seconds(5), [&] {
        const auto orders = Broker().Orders(hostsim::kHKSimulatedAccount);
        return !orders.empty() && (orderId = orders[0].orderId) != 0;
    }));
    const std::string id = "\"" + std::to_string(orderId) + "\"";
    const std::vector<RequestCase> requests = {
        {"PlaceHK",
         6003,
         {{"EnvType", R"("1")"},
          {"Cookie", R"("7")"},
          {"OrderSide", R"("0")"},
          {"OrderType", R"("0")"},
          {"Price", R"("340000")"},
          {"Qty", R"("100")"},
          {"StockCode", R"("00700")"},
          {"PriceMode", R"("1")"}}},
        {"PlaceUS",
         7003,
         {{"EnvType", R"("0")"},
          {"Cookie", R"("7")"},
          {"OrderSide", R"("0")"},
          {"OrderType", R"("0")"},
          {"Price", R"("120350")"},
          {"Qty", R"("1")"},
          {"StockCode", R"("QLTX")"},
          {"PriceMode", R"("2")"}}},
        {"StatusHK",
         6004,
         {{"EnvType", R"("1")"},
          {"Cookie", R"("7")"},
          {"OrderID", id},
          {"LocalID", R"("0")"},
          {"SetOrderStatus", R"("1")"}}},
        {"ChangeHK",
         6005,
         {{"EnvType", R"("1")"},
          {"Cookie", R"("7")"},
          {"OrderID", id},
          {"Price", R"("339800")"},
          {"Qty", R"("100")"},
          {"LocalID", R"("0")"}}},
        {"StatusUS",
         7004,
         {{"EnvType", R"("0")"},
          {"Cookie", R"("7")"},
          {"OrderID", R"("5")"},
          {"LocalID", R"("0")"},
          {"SetOrderStatus", R"("0")"}}},
        {"ChangeUS",
         7005,
         {{"EnvType", R"("0")"},
          {"Cookie", R"("7")"},
          {"OrderID", R"("5")"},
          {"Price", R"("120350")"},
          {"Qty", R"("1")"},
          {"LocalID", R"("0")"}}},
        {"Unlock", 6006, {{"Cookie", R"("7")"}, {"Password", R"("123456")"}, {"PasswordMD5", R"("")"}}},
        {"SubHK",
         6100,
         {{"Cookie", R"("7")"},
          {"EnvType", R"("1")"},
          {"OrderID", id},
          {"SubOrder", R"("1")"},
          {"SubDeal", R"("1")"},
          {"FirstPush", R"("1")"}}},
        {"SubUS",
         7100,
         {{"Cookie", R"("7")"},
          {"EnvType", R"("0")"},
          {"OrderID", R"("")"},
          {"SubOrder", R"("1")"},
          {"SubDeal", R"("1")"},
          {"FirstPush", R"("0")"}}},
    };
    for (const RequestCase& request : requests) {
        const bool unlock = request.protocol >= 7000;
        Check(request.name + "AsGiven", request.protocol, request.body, unlock);
        for (std::size_t field = 0; field < request.body.size(); ++field) {
            for (const e2e::BadValue& variant : e2e::kBadValues) {
                RawFields body = request.body;
                if (variant.json.empty()) {
                    body.erase(body.begin() + static_cast<long>(field));
                } else {
                    body[field].second = variant.json;
                }
                Check(request.name + request.body[field].first + variant.name, request.protocol, body,
                      unlock);
            }
        }
        for (const char* env : {R"("2")", R"("-1")"}) {
            RawFields body = request.body;
            for (auto& [key, value] : body)
                if (key == "EnvType") value = env;
            Check(request.name + "EnvType" + env, request.protocol, body, false);
        }
    }
    // The table reaches all three outcomes.
    EXPECT_GT(m_silent, 0);
    EXPECT_GT(m_refused, 0);
    EXPECT_GT(m_checked - m_silent - m_refused, 0);
}

}  // namespace
