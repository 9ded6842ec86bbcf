#pragma once
// One connection slot of the soak, run by a thread of its own until the run's end: it connects, sends a
// random mix of every quote and trade request, reads replies and pushes, closes in one of several ways at
// the end of each connection's lifetime, and connects again. At most one request per protocol is in flight
// on a connection, so a reply is matched to its request by protocol (and by Cookie where the reply has one).
#include <json/value.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tools/soak/SoakTally.h"

using SoakClock = std::chrono::steady_clock;

// Which requests a run sends: every one, the quote service's only, or the trade services' with the basic
// prices (and their subscriptions) the orders are placed near.
enum class SoakServices { All, Quote, Trade };

struct SoakSettings {
    int port = 0;
    SoakClock::time_point start;
    SoakClock::time_point end;  // no request is sent after it; what waits then is drained
    // No order is placed after it.
    SoakClock::time_point placeUntil = SoakClock::time_point::max();
    int marginMs = 5000;   // added to every reply's latest time
    int thinkMs = 100;     // mean pause between a connection's requests
    int lifeMinMs = 4000;  // a connection lives for a random time in [lifeMinMs, lifeMaxMs]
    int lifeMaxMs = 30000;
    std::string tradePassword = "123456";
    SoakServices services = SoakServices::All;
};

// Last price, price step and lot size of the stocks, from basic-price replies; shared by the slots so that
// orders are placed near the market.
class PriceBook {
public:
    struct Quote {
        std::int64_t price = 0;
        std::int64_t step = 0;
        std::int64_t lot = 0;
    };
    void Put(const std::string& code, const Quote& quote);
    bool Get(const std::string& code, Quote& quote) const;

private:
    mutable std::mutex m_lock;
    std::map<std::string, Quote> m_quotes;
};

class SoakClient {
public:
    struct RequestKind;

    SoakClient(const SoakSettings& settings, PriceBook& prices, std::uint64_t seed);
    // Runs connection after connection until the end; then drains and returns.
    void Run();
    const SoakTally& Tally() const { return m_tally; }

    // The request rows the soak sends, one per protocol number (also the numbers that are not served).
    static const std::vector<int>& Protocols();
    // Whether a protocol is never answered (the user switch).
    static bool NeverAnswered(int protocol);
    // Whether a run of these services sends requests of the protocol.
    static bool Drives(SoakServices services, int protocol);

    // Request bodies, the rows of the request table; false when this connection cannot send it now.
    bool BuildOneStock(const RequestKind& kind, Json::Value& param);
    bool BuildGear(const RequestKind& kind, Json::Value& param);
    bool BuildKLines(const RequestKind& kind, Json::Value& param);
    bool BuildTicker(const RequestKind& kind, Json::Value& param);
    bool BuildSubscribe(const RequestKind& kind, Json::Value& param);
    bool BuildUnsubscribe(const RequestKind& kind, Json::Value& param);
    bool BuildQuerySubs(const RequestKind& kind, Json::Value& param);
    bool BuildPushRegistration(const RequestKind& kind, Json::Value& param);
    bool BuildMarketDates(const RequestKind& kind, Json::Value& param);
    bool BuildStockList(const RequestKind& kind, Json::Value& param);
    bool BuildStockArray(const RequestKind& kind, Json::Value& param);
    bool BuildHistoryKL(const RequestKind& kind, Json::Value& param);
    bool BuildPlateset(const RequestKind& kind, Json::Value& param);
    bool BuildPlateSubs(const RequestKind& kind, Json::Value& param);
    bool BuildGlobalState(const RequestKind& kind, Json::Value& param);
    bool BuildSwitchUser(const RequestKind& kind, Json::Value& param);
    bool BuildKLPoints(const RequestKind& kind, Json::Value& param);
    bool BuildSuspend(const RequestKind& kind, Json::Value& param);
    bool BuildUnlock(const RequestKind& kind, Json::Value& param);
    bool BuildPlace(const RequestKind& kind, Json::Value& param);
    bool BuildChange(const RequestKind& kind, Json::Value& param);
    bool BuildSetStatus(const RequestKind& kind, Json::Value& param);
    bool BuildQuery(const RequestKind& kind, Json::Value& param);
    bool BuildOrderDealSub(const RequestKind& kind, Json::Value& param);
    bool BuildCookieOnly(const RequestKind& kind, Json::Value& param);

private:
    struct Stock {
        int market;
        const char* code;
    };
    struct Pending {
        SoakClock::time_point sentAt;
        SoakClock::time_point giveUpAt;
        std::int64_t cookie = 0;
        const RequestKind* kind = nullptr;
        std::string code;             // the request's StockCode, if any
        bool firstPushOfAll = false;  // a subscription to everything that asks for a first push
    };
    struct Order {
        bool us = false;
        int env = 0;
        std::int64_t localId = 0;
        std::int64_t orderId = 0;
        std::string code;
    };
    enum class CloseKind { Abrupt, Reset, Half, Partial, Drain };

    // One connection's life; false when it could not connect.
    bool Live();
    bool Connect();
    void ResetConnection();
    void PauseBeforeReconnect();
    void Act();
    // The row's share in this run's mix: 0 for the services the run does not drive, and for placements once
    // the run no longer places orders.
    int Weight(const RequestKind& kind, bool placing) const;
    bool SendRequest(const RequestKind& kind);
    bool SendLine(const std::string& line);
    // Reads what is there; false when the server closed the connection.
    bool ReadSome();
    void OnMessage(const std::string& text);
    void OnPush(int protocol, const Json::Value& root);
    void OnReply(const Pending& pending, const Json::Value& root);
    void GiveUpOverdue(SoakClock::time_point now);
    SoakClock::time_point NextDeadline() const;
    // Waits for input until the time; false when the server closed the connection.
    bool WaitUntil(SoakClock::time_point until);
    // Waits for input until every pending request is answered or given up; false when the server closed
    // the connection first.
    bool WaitForPending();
    // Waits for input until wake at the latest and reads it; false when the server closed the connection.
    bool ReadBefore(SoakClock::time_point now, SoakClock::time_point wake);
    void Close(CloseKind kind);
    void DropPending();
    void Incident(const char* what, int protocol, SoakClock::time_point sentAt, SoakClock::time_point now);

    const Stock& PickStock();
    const Stock& PickTradeStock(bool us);
    void PutStock(const Stock& stock, Json::Value& param) const;
    Json::Value StockArray();
    std::int64_t NextCookie() { return ++m_cookie; }
    int Draw(int low, int high);  // a whole number in [low, high]
    bool Chance(int percent) { return Draw(1, 100) <= percent; }
    // An order of this connection or one seen in a push, of the market; null when none.
    const Order* PickOrder(bool us);
    void NoteOrder(const Order& order);

    const SoakSettings& m_settings;
    PriceBook& m_prices;
    std::mt19937_64 m_random;
    SoakTally m_tally;

    int m_fd = -1;
    std::string m_input;
    std::map<int, Pending> m_pending;  // protocol -> its request in flight
    // Protocols whose request got no reply in time on this connection, with the time it was sent.
    std::map<int, SoakClock::time_point> m_givenUp;
    std::int64_t m_cookie = 0;
    SoakClock::time_point m_nextAction;
    bool m_writeClosed = false;
    bool m_receivedAny = false;

    // What this connection asked for, so that a push it never asked for is seen.
    std::set<std::string> m_pushStocks;  // "market:code" registered or subscribed
    std::vector<std::pair<const Stock*, int>> m_subscriptions;
    bool m_knownToQuoteHost = false;  // named in a subscription or push registration: heartbeats may come
    bool m_hkOrderDeals = false;
    bool m_usOrderDeals = false;
    std::vector<Order> m_orders;
};
