/*
 * Plays a client against a server on the loopback address: it opens connections one after another,
 * sends randomly weighted requests as JSON lines and tallies what comes back. Run repeats Live,
 * which connects, alternates waiting with Act until the connection's lifetime is over, then closes
 * in one of several ways. SendRequest lets a row of kRequests build the body and records a Pending
 * entry; ReadSome splits the input, and OnMessage matches each message to such an entry, to a push
 * or to nothing. The builders also record what was subscribed, since OnPush judges pushes by it.
 * Prices from 1001 replies go into the PriceBook, from which new orders are priced.
 */
#include "tools/soak/SoakClient.h"

#include <arpa/inet.h>
#include <json/reader.h>
#include <json/writer.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <memory>
#include <thread>

#include "selvane/quote/QuoteProtocols.h"
#include "selvane/trade/TradeProtocols.h"

namespace {

// Latest replies. Quote handlers time out after 10 s and sweep at most every second; trade handlers after
// 8 s (HK positions 10 s) with a sweep every 500 ms; a parked order and deal subscription waits 3 s by the
// host's clock, which counts whole seconds; numbers nobody serves are answered at once.
constexpr int kQuoteTimeoutMs = 10000;
constexpr int kQuoteLatestMs = 11000;
constexpr int kTradeTimeoutMs = 8000;
constexpr int kTradeLatestMs = 8500;
constexpr int kHKPositionTimeoutMs = 10000;
constexpr int kHKPositionLatestMs = 10500;
constexpr int kParkedSubLatestMs = 4500;
constexpr int kUnservedLatestMs = 1000;
// Marks a row whose request gets no reply: SendRequest then records no Pending entry, so its
// silence is not counted as unanswered.
constexpr int kNever = 0;

// The ErrCode that OnReply takes for a time-out and checks against the row's timeoutMs.
constexpr std::int64_t kTimedOut = 502;
// Replies the plug-in gives without asking the host.
constexpr const char* kNotUnlocked = "请重新解锁！";
constexpr const char* kBadParameter = "参数错误！";
constexpr const char* kMessageEnd = "\r\n\r\n";
// NoteOrder drops the oldest order once a connection knows more than this.
constexpr std::size_t kOrdersKept = 16;
constexpr int kHalfCloseExtraMs =
    2000;  // beyond the margin, for the server to close a half-closed connection

// The stocks every seed of the simulated market has, and one it has not.
constexpr struct {
    int market;
    const char* code;
} kStocks[] = {{1, "00700"},  {1, "00005"},  {1, "00001"}, {1, "02800"},  {1, "13999"},
               {2, "QLTX"},   {2, "MPLE"},   {2, "PNSL"},  {3, "600519"}, {3, "600036"},
               {4, "000001"}, {4, "300750"}, {4, "000002"}};
constexpr int kUnknownMarket = 1;
constexpr const char* kUnknownCode = "99999";
constexpr int kKLTypes[] = {1, 2, 3, 4, 6, 7, 8, 9};
// Orders take their prices from basic-price replies, which need a basic-price subscription: a trade-only run
// still asks for both.
constexpr int kPriceSource = 1001;
constexpr int kPriceSubscription = 1005;
constexpr int kBasicPriceKind = 1;

std::string Text(std::int64_t value) {
    return std::to_string(value);
}

std::string StockKeyText(int market, const std::string& code) {
    return std::to_string(market) + ":" + code;
}

// A decimal text member as a number; fallback when it is missing or not a decimal text.
std::int64_t NumberOf(const Json::Value& object, const char* key, std::int64_t fallback) {
    if (!object.isObject() || !object.isMember(key) || !object[key].isString()) {
        return fallback;
    }
    const std::string text = object[key].asString();
    if (text.empty()) {
        return fallback;
    }
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be a number: "-5" gives -5, while "12a" stops at the letter and gives
    // the fallback.
    return *end == '\0' ? value : fallback;
}

// Covers both trading ranges, 6xxx for HK and 7xxx for US. A number outside them is looked up as a
// quote number.
bool IsTrade(int protocol) {
    return protocol >= 6000 && protocol <= 7999;
}

// The range decides which table is searched. A number without a row there is no push, so OnMessage
// goes on to treat it as a reply.
bool IsPushNumber(int protocol) {
    const ProtocolRow* row =
        IsTrade(protocol) ? TradeProtocols::Find(protocol) : QuoteProtocols::Find(protocol);
    return row != nullptr && row->role == ProtocolRole::Push;
}

}  // namespace

// One row of the request mix: how often it is drawn, how its reply is timed and how its body is
// made. Pending entries keep a pointer to the row, which is valid for the whole run because
// kRequests is static.
struct SoakClient::RequestKind {
    int protocol;
    int weight;     // share in the mix
    int timeoutMs;  // the server's time-out: a 502 before it is a fault (0: no 502 time-out)
    int latestMs;   // latest reply before the margin; kNever for a request that is never answered
    // Fills ReqParam and returns true, or returns false when the request is not possible on this
    // connection now. It may already change the connection's state, such as its subscriptions,
    // before the line is sent.
    bool (SoakClient::*build)(const RequestKind&, Json::Value&);
};

namespace {

using Kind = SoakClient::RequestKind;

}  // namespace

// Every request number of the server tables, and a few numbers of the ranges that no handler serves.
static constexpr SoakClient::RequestKind kRequests[] = {
    {1001, 8, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildOneStock},
    {1002, 5, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildGear},
    {1003, 1, 0, kUnservedLatestMs, &SoakClient::BuildOneStock},
    {1005, 8, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildSubscribe},
    {1006, 4, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildUnsubscribe},
    {1007, 2, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildQuerySubs},
    {1008, 5, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildPushRegistration},
    {1010, 4, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildOneStock},
    {1011, 4, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildKLines},
    {1012, 4, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildTicker},
    {1013, 2, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildMarketDates},
    {1014, 2, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildStockList},
    {1015, 3, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildStockArray},
    {1023, 3, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildStockArray},
    {1024, 2, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildHistoryKL},
    {1025, 2, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildStockArray},
    {1026, 2, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildPlateset},
    {1027, 2, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildPlateSubs},
    {1028, 2, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildOneStock},
    {1029, 2, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildGlobalState},
    {1030, 1, 0, kUnservedLatestMs, &SoakClient::BuildOneStock},
    {1037, 1, 0, kNever, &SoakClient::BuildSwitchUser},
    {1038, 2, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildKLPoints},
    {1039, 2, kQuoteTimeoutMs, kQuoteLatestMs, &SoakClient::BuildSuspend},
    {6003, 6, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildPlace},
    {6004, 3, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildSetStatus},
    {6005, 3, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildChange},
    {6006, 3, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildUnlock},
    {6007, 1, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildQuery},
    {6008, 1, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildQuery},
    {6009, 1, kHKPositionTimeoutMs, kHKPositionLatestMs, &SoakClient::BuildQuery},
    {6010, 1, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildQuery},
    {6011, 1, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildQuery},
    {6012, 1, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildQuery},
    {6013, 1, 0, kUnservedLatestMs, &SoakClient::BuildCookieOnly},
    {6100, 2, 0, kParkedSubLatestMs, &SoakClient::BuildOrderDealSub},
    {7003, 4, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildPlace},
    {7004, 2, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildSetStatus},
    {7005, 2, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildChange},
    {7006, 1, 0, kUnservedLatestMs, &SoakClient::BuildCookieOnly},
    {7007, 1, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildQuery},
    {7008, 1, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildQuery},
    {7009, 1, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildQuery},
    {7010, 1, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildQuery},
    {7011, 1, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildQuery},
    {7012, 1, kTradeTimeoutMs, kTradeLatestMs, &SoakClient::BuildQuery},
    {7100, 2, 0, kParkedSubLatestMs, &SoakClient::BuildOrderDealSub},
};

namespace {

// Null for a number without a row. It is constexpr so that the static_asserts below can search the
// table at compile time.
constexpr const Kind* FindKind(int protocol) {
    for (const Kind& kind : kRequests) {
        if (kind.protocol == protocol) {
            return &kind;
        }
    }
    return nullptr;
}

// Checks one direction: each Request row of the server's table must have a row in kRequests. Extra
// rows in kRequests pass, which leaves room for the numbers no handler serves.
template <class Table>
constexpr bool EveryRequestRowSent() {
    for (const ProtocolRow& row : Table::kRows) {
        if (row.role == ProtocolRole::Request && FindKind(row.protocol) == nullptr) {
            return false;
        }
    }
    return true;
}

// A request added to the server's table without a row in kRequests stops the build here, so the
// soak cannot silently leave it out.
static_assert(EveryRequestRowSent<QuoteProtocols>(), "the soak sends every quote request the server serves");
static_assert(EveryRequestRowSent<TradeProtocols>(), "the soak sends every trade request the servers serve");

}  // namespace

// The newest quote for a code replaces the one before. The code alone is the key, which is enough
// because no code in kStocks appears under two markets.
void PriceBook::Put(const std::string& code, const Quote& quote) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_quotes[code] = quote;
}

// Copies the quote out while the lock is held, so the caller never holds a reference into a map
// that another thread may change. On a miss it returns false and leaves quote as it was.
bool PriceBook::Get(const std::string& code, Quote& quote) const {
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_quotes.find(code);
    if (found == m_quotes.end()) {
        return false;
    }
    quote = found->second;
    return true;
}

// The numbers in table order. The list is built on the first call, which the language makes safe
// between threads, and the reference stays valid afterwards.
const std::vector<int>& SoakClient::Protocols() {
    static const std::vector<int> protocols = [] {
        std::vector<int> all;
        for (const Kind& kind : kRequests) {
            all.push_back(kind.protocol);
        }
        return all;
    }();
    return protocols;
}

// Tells whether a run with these services sends the number. For example, 1010 is sent for Quote
// and All, 6003 for Trade and All, and 1005 in all three cases, because orders need prices.
bool SoakClient::Drives(SoakServices services, int protocol) {
    switch (services) {
        case SoakServices::Quote:
            return !IsTrade(protocol);
        case SoakServices::Trade:
            return IsTrade(protocol) || protocol == kPriceSource || protocol == kPriceSubscription;
        case SoakServices::All:
            break;
    }
    return true;
}

// False also for a number that has no row in kRequests, so false does not promise a reply.
bool SoakClient::NeverAnswered(int protocol) {
    const Kind* kind = FindKind(protocol);
    return kind != nullptr && kind->latestMs == kNever;
}

SoakClient::SoakClient(const SoakSettings& settings, PriceBook& prices, std::uint64_t seed)
    : m_settings(settings), m_prices(prices), m_random(seed) {}

// Both ends are included, and low must not be above high, as the standard distribution requires.
int SoakClient::Draw(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(m_random);
}

// The first connection is tried even when the run is shorter than lifeMinMs. A failed connect ends
// the loop, but a connection the server closed does not. For example, with lifeMinMs at 2000, a
// new connection starts with 3 s left and none with 1.5 s left.
void SoakClient::Run() {
    // No new connection in the last lifeMinMs: every close but a slot's last has then been made at least that
    // long before the host is stopped, so the host must have been told of it.
    bool first = true;
    while (first || SoakClock::now() + std::chrono::milliseconds(m_settings.lifeMinMs) < m_settings.end) {
        first = false;
        if (!Live()) {
            return;
        }
    }
}

// Leaves m_fd either connected or at -1. A failed socket call and a failed connect both count as
// one connect failure.
bool SoakClient::Connect() {
    // SOCK_CLOEXEC keeps the descriptor out of a program started by exec. An inherited copy would
    // hold the connection open after this client closed it.
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(m_settings.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_fd < 0 || connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ++m_tally.connectFailures;
        if (m_fd >= 0) {
            close(m_fd);
        }
        m_fd = -1;
        return false;
    }
    const int one = 1;
    // Small request lines go out at once instead of waiting for earlier data to be acknowledged,
    // which would distort the measured reply times.
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ++m_tally.connects;
    return true;
}

// Clears what belongs to a single connection, while the tally and the price book carry on. A
// leftover m_givenUp entry would keep Act from drawing that number again, and leftover
// subscriptions would make pushes look asked for on a connection that never asked.
void SoakClient::ResetConnection() {
    m_input.clear();
    m_pending.clear();
    m_givenUp.clear();
    m_writeClosed = false;
    m_receivedAny = false;
    m_pushStocks.clear();
    m_subscriptions.clear();
    m_knownToQuoteHost = false;
    m_hkOrderDeals = false;
    m_usOrderDeals = false;
    m_orders.clear();
}

// Runs one connection from connect to close. It returns false only when no connection could be
// made, which ends Run; a close by the server still returns true, so the slot goes on with a new
// connection.
bool SoakClient::Live() {
    ResetConnection();
    if (!Connect()) {
        return false;
    }
    const SoakClock::time_point born = SoakClock::now();
    // The lifetime is drawn at random but cut off at the end of the run, so the last connection
    // can be shorter than lifeMinMs.
    const SoakClock::time_point dies = std::min(
        m_settings.end, born + std::chrono::milliseconds(Draw(m_settings.lifeMinMs, m_settings.lifeMaxMs)));
    // Most connections begin as a client would: unlock, and subscribe a basic price to learn prices from.
    if (Chance(80) && Drives(m_settings.services, 6006)) {
        SendRequest(*FindKind(6006));
    }
    if (Drives(m_settings.services, 1005)) {
        // The result of FindKind is used unchecked here and above, so the rows for 6006 and 1005
        // must stay in kRequests.
        SendRequest(*FindKind(1005));
    }
    m_nextAction = born;
    bool open = true;
    while (open && SoakClock::now() < dies) {
        // Replies and pushes are read during this wait, not only after the next request. It ends
        // at the next action or at the end of the lifetime, whichever comes first.
        open = WaitUntil(std::min(m_nextAction, dies));
        // The wait may have ended because the lifetime did, and then nothing more is sent.
        if (open && SoakClock::now() >= m_nextAction) {
            Act();
            // The pause averages thinkMs: with 200 it is drawn from 0 to 400 ms. It is counted
            // from after the send, so a slow send does not lead to a burst of requests.
            m_nextAction = SoakClock::now() + std::chrono::milliseconds(Draw(0, 2 * m_settings.thinkMs));
        }
    }
    if (!open) {
        // A connection closed before anything came back was refused: the server holds 64 connections at most,
        // and the closes of this slot's earlier connections may not have been handled yet.
        ++(m_receivedAny ? m_tally.closedByServer : m_tally.refusedAtLimit);
        // What was still awaited is counted as dropped by the close, not as unanswered, because
        // the server had no chance left to reply.
        DropPending();
        close(m_fd);
        m_fd = -1;
        if (!m_receivedAny) {
            PauseBeforeReconnect();
        }
        return true;
    }
    // At the end of the run the last replies are still waited for, so that they are counted.
    if (SoakClock::now() >= m_settings.end) {
        Close(CloseKind::Drain);
        return true;
    }
    // Repeating a kind gives it more weight: two in seven closes are abrupt, two are half closes,
    // and one each is a reset, a partial line or a drain.
    constexpr CloseKind kKinds[] = {CloseKind::Abrupt, CloseKind::Abrupt,  CloseKind::Reset, CloseKind::Half,
                                    CloseKind::Half,   CloseKind::Partial, CloseKind::Drain};
    Close(kKinds[Draw(0, static_cast<int>(std::size(kKinds)) - 1)]);
    return true;
}

// The slot's own pacing, as between two requests; a refused client tries again later, as a real one would.
void SoakClient::PauseBeforeReconnect() {
    // At least 1 ms, and the range needs thinkMs to be 1 or more.
    std::this_thread::sleep_for(std::chrono::milliseconds(Draw(1, 2 * m_settings.thinkMs)));
}

// A weight of 0 takes the row out of the draw. Comparing the builder catches both place requests,
// 6003 and 7003, once the time for placing orders is over.
int SoakClient::Weight(const RequestKind& kind, bool placing) const {
    if (!placing && kind.build == &SoakClient::BuildPlace) {
        return 0;
    }
    return Drives(m_settings.services, kind.protocol) ? kind.weight : 0;
}

void SoakClient::Act() {
    // Read once for the whole call, so that the total and the walks below use the same weights
    // even if placeUntil passes meanwhile.
    const bool placing = SoakClock::now() < m_settings.placeUntil;
    int total = 0;
    for (const Kind& kind : kRequests) {
        total += Weight(kind, placing);
    }
    // A few draws: the row drawn may be in flight already or not be possible on this connection now.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Walks down the weights until the draw is used up. With weights 8, 5 and 1, a draw of 10
        // becomes 2 after the first row and -3 after the second, so the second is chosen. A row of
        // weight 0 cannot be hit, because the draw is still above 0 when it is reached. The total
        // is never 0, as 1001 is driven with each choice of services.
        int draw = Draw(1, total);
        const Kind* chosen = &kRequests[0];
        for (const Kind& kind : kRequests) {
            draw -= Weight(kind, placing);
            if (draw <= 0) {
                chosen = &kind;
                break;
            }
        }
        // A number that was given up is not sent again on this connection. Otherwise its late
        // reply would be taken for the answer to the new request.
        if (m_pending.count(chosen->protocol) == 0 && m_givenUp.count(chosen->protocol) == 0 &&
            SendRequest(*chosen)) {
            return;
        }
    }
}

// Sends one request and starts its clock. A number can be in flight only once, since replies are
// matched by number alone. False means that it was in flight already, that its builder declined or
// that the send failed; no Pending entry is made then.
bool SoakClient::SendRequest(const RequestKind& kind) {
    Json::Value param(Json::objectValue);
    // The check for a request in flight comes first, because a builder may change the subscription
    // state and must not run for a request that will not be sent.
    if (m_pending.count(kind.protocol) != 0 || !(this->*kind.build)(kind, param)) {
        return false;
    }
    Json::Value root(Json::objectValue);
    root["Version"] = "1";
    root["Protocol"] = Text(kind.protocol);
    root["ReqParam"] = param;
    Json::StreamWriterBuilder writer;
    // Without indentation the writer puts the JSON on a single line, and the line end added below
    // then marks the end of the request.
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    if (!SendLine(Json::writeString(writer, root) + "\r\n")) {
        return false;
    }
    ProtocolTally& tally = m_tally.protocols[kind.protocol];
    ++tally.sent;
    // True for an order and deal subscription that asks for a first push and names no order.
    // OnReply uses the flag to count how many of these succeeded.
    const bool firstPushOfAll = NumberOf(param, "FirstPush", 0) != 0 && param.isMember("OrderID") &&
                                param["OrderID"].asString().empty();
    if (firstPushOfAll) {
        ++tally.firstPushSent;
    }
    // The clock starts after the send has returned, so time spent blocked in the send is not
    // charged to the server.
    if (kind.latestMs != kNever) {
        const SoakClock::time_point now = SoakClock::now();
        // The give-up time is the row's latest reply plus the margin: 11000 ms and a margin of
        // 2000 give 13 s. The cookie is 0 and the stock code empty when the body has none; the
        // code is kept so that a placed order can be noted with its stock.
        m_pending[kind.protocol] =
            Pending{now,
                    now + std::chrono::milliseconds(kind.latestMs + m_settings.marginMs),
                    NumberOf(param, "Cookie", 0),
                    &kind,
                    param["StockCode"].asString(),
                    firstPushOfAll};
    }
    return true;
}

// Sends the whole text, continuing after a partial write or an interrupting signal. False means
// that the connection can no longer be written to.
bool SoakClient::SendLine(const std::string& line) {
    std::size_t done = 0;
    while (done < line.size()) {
        // MSG_NOSIGNAL makes a write to a connection closed by the server fail with an error.
        // Without it SIGPIPE would end the whole process by default.
        const ssize_t n = send(m_fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The largest time point when nothing is pending. WaitUntil caps that with its own limit, and
// WaitForPending does not call this with an empty set.
SoakClock::time_point SoakClient::NextDeadline() const {
    SoakClock::time_point earliest = SoakClock::time_point::max();
    for (const auto& [protocol, pending] : m_pending) {
        earliest = std::min(earliest, pending.giveUpAt);
    }
    return earliest;
}

// Handles input until the given time. True means that the time was reached with the connection
// still open, false that the connection ended or failed.
bool SoakClient::WaitUntil(SoakClock::time_point until) {
    for (;;) {
        const SoakClock::time_point now = SoakClock::now();
        // Comes before the time check, so that entries due exactly at the end of the wait are
        // still given up.
        GiveUpOverdue(now);
        if (now >= until) {
            return true;
        }
        // Wakes at the earliest give-up time as well, so an overdue reply is noted when it falls
        // due and not at the end of the wait.
        if (!ReadBefore(now, std::min(until, NextDeadline()))) {
            return false;
        }
    }
}

// The end of the drain is the last reply, not the give-up time the first wait was set for.
bool SoakClient::WaitForPending() {
    for (;;) {
        const SoakClock::time_point now = SoakClock::now();
        GiveUpOverdue(now);
        // The loop must end: nothing is sent while draining, and each entry is either answered or
        // given up at its own deadline.
        if (m_pending.empty()) {
            return true;
        }
        if (!ReadBefore(now, NextDeadline())) {
            return false;
        }
    }
}

// Waits once for input, up to the wake time, and reads once if there is some. It can return early,
// so its callers loop and check the clock themselves.
bool SoakClient::ReadBefore(SoakClock::time_point now, SoakClock::time_point wake) {
    // Rounded up: with 0.4 ms left, rounding down would give a wait of 0 and the caller would spin
    // until the time had passed.
    const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
    pollfd p{m_fd, POLLIN, 0};
    // A wake time already passed gives a negative number, which poll would take as a wait without
    // limit, so it is raised to 0.
    const int ready = poll(&p, 1, static_cast<int>(std::max<std::int64_t>(waitMs, 0)));
    if (ready < 0 && errno != EINTR) {
        return false;
    }
    // A time-out or an interrupting signal leaves the connection open. An error or hang-up event
    // also counts as ready, and the recv in ReadSome then finds out which it is.
    return ready <= 0 || ReadSome();
}

// Takes what one recv returns and hands on the complete messages in it. False means that the
// server closed its side or that the connection failed.
bool SoakClient::ReadSome() {
    char buffer[65536];
    // Does not block even if the data poll reported is gone by now, since a blocked read would
    // hold up the deadlines.
    const ssize_t n = recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    if (n == 0) {
        return false;
    }
    // Lets Live tell a connection that was closed later from one refused at the start.
    m_receivedAny = true;
    m_input.append(buffer, static_cast<std::size_t>(n));
    std::size_t start = 0;
    std::size_t end;
    // One read can hold several messages or only part of one. If "A", the end mark and "B" arrive,
    // "A" is handled now and "B" stays in m_input until its own end mark comes.
    while ((end = m_input.find(kMessageEnd, start)) != std::string::npos) {
        OnMessage(m_input.substr(start, end - start));
        // Skips the four characters of kMessageEnd.
        start = end + 4;
    }
    m_input.erase(0, start);
    return true;
}

// Moves overdue entries to m_givenUp together with their send time, so that a reply arriving after
// all is reported as late and not as a reply to nothing.
void SoakClient::GiveUpOverdue(SoakClock::time_point now) {
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (now >= it->second.giveUpAt) {
            // Once the client stopped writing, the server may drop what it had not answered yet.
            ProtocolTally& tally = m_tally.protocols[it->first];
            ++(m_writeClosed ? tally.droppedAtClose : tally.unanswered);
            if (!m_writeClosed) {
                Incident("no reply", it->first, it->second.sentAt, now);
            }
            m_givenUp[it->first] = it->second.sentAt;
            // erase returns the next entry, so the iterator is advanced separately only when
            // nothing was removed.
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
}

// Sorts a message into one of five outcomes: not readable, a push, the reply to a pending request,
// a late reply, or a reply to nothing.
void SoakClient::OnMessage(const std::string& text) {
    if (m_writeClosed) {
        ++m_tally.afterCloseMessages;
    }
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // Gives -1 for text that does not parse, for a Protocol that is missing or not a decimal text,
    // and for input on which the reader throws, such as nesting beyond its limit.
    const std::int64_t protocol = [&]() -> std::int64_t {
        try {
            if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
                return -1;
            }
        } catch (const std::exception&) {
            return -1;
        }
        return NumberOf(root, "Protocol", -1);
    }();
    if (protocol < 0) {
        ++m_tally.unparsable;
        return;
    }
    const int number = static_cast<int>(protocol);
    auto found = m_pending.find(number);
    // A request with a push's number is answered with an error; a push itself carries ErrCode 0.
    if (IsPushNumber(number) && (found == m_pending.end() || NumberOf(root, "ErrCode", 0) == 0)) {
        OnPush(number, root);
        return;
    }
    if (found == m_pending.end()) {
        // The m_givenUp entry stays, so a second reply to the same number is also counted as late.
        if (m_givenUp.count(number) != 0) {
            ++m_tally.protocols[number].late;
            Incident("late reply", number, m_givenUp[number], SoakClock::now());
        } else {
            ++m_tally.protocols[number].unexpected;
            Incident("reply to nothing", number, SoakClock::now(), SoakClock::now());
        }
        return;
    }
    // Copied before the erase, which would otherwise leave OnReply with a reference to a destroyed
    // entry.
    const Pending pending = found->second;
    m_pending.erase(found);
    OnReply(pending, root);
}

// Records the outcome and timing of a matched reply, then takes prices and orders from a
// successful one.
void SoakClient::OnReply(const Pending& pending, const Json::Value& root) {
    const int protocol = pending.kind->protocol;
    ProtocolTally& tally = m_tally.protocols[protocol];
    const std::int64_t errCode = NumberOf(root, "ErrCode", -1);
    // A reply without a readable ErrCode is counted under -1.
    ++tally.answers[errCode];
    if (pending.firstPushOfAll && errCode == 0) {
        ++tally.firstPushAnswered;
    }
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(SoakClock::now() - pending.sentAt).count();
    tally.slowestMs = std::max<std::int64_t>(tally.slowestMs, elapsedMs);
    const std::string errDesc = root["ErrDesc"].isString() ? root["ErrDesc"].asString() : std::string();
    // These refusals are recognised by their text alone, so the constants must match the server's
    // wording exactly.
    if (errDesc == kNotUnlocked || errDesc == kBadParameter) {
        ++tally.refusedBeforeHost;
    }
    if (errCode == kTimedOut) {
        // A negative first502Ms means that no time-out has been seen yet for this number.
        if (tally.first502Ms < 0 || elapsedMs < tally.first502Ms) {
            tally.first502Ms = elapsedMs;
        }
        tally.last502Ms = std::max<std::int64_t>(tally.last502Ms, elapsedMs);
        // A 502 after 9200 ms from a handler that times out at 10000 is early. Rows with a
        // timeoutMs of 0 are left out of this check.
        if (pending.kind->timeoutMs > 0 && elapsedMs < pending.kind->timeoutMs) {
            ++tally.early502;
            Incident("early 502", protocol, pending.sentAt, SoakClock::now());
        }
    }
    // Reading a missing member of a const value gives a null value and inserts nothing, and the
    // isObject checks below then skip it.
    const Json::Value& data = root["RetData"];
    // Compared only when the request carried a cookie and the reply has one, so a reply that
    // leaves the cookie out is not a mismatch.
    if (pending.cookie != 0 && data.isObject() && data.isMember("Cookie") &&
        NumberOf(data, "Cookie", 0) != pending.cookie) {
        ++tally.cookieMismatch;
    }
    if (errCode != 0 || !data.isObject()) {
        return;
    }
    switch (protocol) {
        case 1001:
            // Members that are missing become 0, and BuildPlace does not price an order from such
            // a quote.
            m_prices.Put(data["StockCode"].asString(),
                         PriceBook::Quote{NumberOf(data, "CurPrice", 0), NumberOf(data, "PriceSpread", 0),
                                          NumberOf(data, "LotSize", 0)});
            break;
        case 6003:
        case 7003:
            // Only an order that was accepted and has a local id is kept for later changes. Its
            // server id may still be 0, and the stock comes from the request that was sent.
            if (NumberOf(data, "SvrResult", -1) == 0 && NumberOf(data, "LocalID", 0) != 0) {
                NoteOrder(Order{protocol == 7003, static_cast<int>(NumberOf(data, "EnvType", 0)),
                                NumberOf(data, "LocalID", 0), NumberOf(data, "OrderID", 0), pending.code});
            }
            break;
        default:
            break;
    }
}

// Counts the push and checks it against what this connection has subscribed to. A push that was
// not asked for is reported but still handled.
void SoakClient::OnPush(int protocol, const Json::Value& root) {
    ProtocolTally& tally = m_tally.protocols[protocol];
    ++tally.pushes;
    const Json::Value& data = root["RetData"];
    bool asked = false;
    switch (protocol) {
        case 6200:
        case 6201:
            // BuildOrderDealSub sets this flag before the request goes out, so a push arriving
            // ahead of the reply is already expected.
            asked = m_hkOrderDeals;
            break;
        case 7200:
        case 7201:
            asked = m_usOrderDeals;
            break;
        case 1036:
            asked = m_knownToQuoteHost;
            break;
        default:
            // A quote push names its stock when it has one; it must be one this connection asked about.
            if (data.isObject() && data.isMember("StockCode") && data.isMember("Market")) {
                // The key joins market and code, as in "1:00700", in the same form in which the
                // builders stored it.
                asked = m_pushStocks.count(StockKeyText(static_cast<int>(NumberOf(data, "Market", 0)),
                                                        data["StockCode"].asString())) != 0;
            } else {
                asked = m_knownToQuoteHost;
            }
            break;
    }
    if (!asked) {
        ++tally.foreignPushes;
        Incident("push not asked for", protocol, SoakClock::now(), SoakClock::now());
    }
    // An order push names the order by its server id, with 0 as its local id. The order can then
    // be changed or cancelled from this connection as well.
    if ((protocol == 6200 || protocol == 7200) && NumberOf(data, "OrderID", 0) != 0) {
        NoteOrder(Order{protocol == 7200, static_cast<int>(NumberOf(data, "EnvType", 0)), 0,
                        NumberOf(data, "OrderID", 0), data["StockCode"].asString()});
    }
}

// Times are given in seconds since the start of the run. The connection number is the count of
// connects so far, which names the current one.
void SoakClient::Incident(const char* what, int protocol, SoakClock::time_point sentAt,
                          SoakClock::time_point now) {
    const auto since = [this](SoakClock::time_point at) {
        return std::chrono::duration<double>(at - m_settings.start).count();
    };
    char line[160];
    // A line longer than the buffer is cut off, not written past its end.
    std::snprintf(line, sizeof line, "%s: %d on connection %llu, sent at %.1f s, seen at %.1f s", what,
                  protocol, static_cast<unsigned long long>(m_tally.connects), since(sentAt), since(now));
    m_tally.Note(line);
}

// Counts what is still awaited as dropped, because it was the end of the connection and not a
// deadline that cut the replies off.
void SoakClient::DropPending() {
    for (const auto& [protocol, pending] : m_pending) {
        ++m_tally.protocols[protocol].droppedAtClose;
    }
    m_pending.clear();
}

// Ends the connection in the given way. Each kind settles its pending entries first, and the
// descriptor is closed at the bottom for all of them.
void SoakClient::Close(CloseKind kind) {
    switch (kind) {
        case CloseKind::Abrupt:
            ++m_tally.closeKinds["abrupt"];
            DropPending();
            break;
        case CloseKind::Reset: {
            ++m_tally.closeKinds["reset"];
            // Lingering switched on with a time of 0 makes close reset the connection at once
            // instead of ending it in the normal order.
            const linger hard{1, 0};
            setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            DropPending();
            break;
        }
        case CloseKind::Partial:
            ++m_tally.closeKinds["partial line"];
            ++m_tally.partialLines;
            // A request cut off in the middle and without a line end, so the server is left
            // holding an incomplete line when the close reaches it.
            SendLine(R"({"Version":"1","Protocol":"1001","ReqParam":{"Market":"1","Stoc)");
            DropPending();
            break;
        case CloseKind::Half: {
            // The server sees the end of the input as a close: it must close its side within the margin.
            ++m_tally.closeKinds["half"];
            ++m_tally.halfCloses;
            // Ends only the sending side. The client goes on reading, so it can see the remaining
            // replies and the server's own close.
            shutdown(m_fd, SHUT_WR);
            // From here on GiveUpOverdue counts missing replies as dropped, and OnMessage counts
            // what arrives after the close.
            m_writeClosed = true;
            const SoakClock::time_point limit =
                SoakClock::now() + std::chrono::milliseconds(m_settings.marginMs + kHalfCloseExtraMs);
            bool eof = false;
            while (!eof && SoakClock::now() < limit) {
                // WaitUntil returns false when the connection ends, which is the outcome wanted
                // here. True means that the limit passed while the server's side was still open.
                eof = !WaitUntil(limit);
            }
            if (!eof) {
                ++m_tally.halfCloseNoEof;
            }
            DropPending();
            break;
        }
        case CloseKind::Drain:
            ++m_tally.closeKinds["drain"];
            // Sends nothing more and returns once the last pending request is answered or given
            // up.
            if (!WaitForPending()) {
                ++m_tally.closedByServer;
                DropPending();
            }
            break;
    }
    close(m_fd);
    m_fd = -1;
}

// --- request bodies ---

const SoakClient::Stock& SoakClient::PickStock() {
    static const Stock kUnknown{kUnknownMarket, kUnknownCode};
    if (Chance(3)) {
        return kUnknown;
    }
    if (!m_subscriptions.empty() && Chance(70)) {
        return *m_subscriptions[static_cast<std::size_t>(
                                    Draw(0, static_cast<int>(m_subscriptions.size()) - 1))]
                    .first;
    }
    static const std::vector<Stock> all = [] {
        std::vector<Stock> stocks;
        for (const auto& stock : kStocks) {
            stocks.push_back(Stock{stock.market, stock.code});
        }
        return stocks;
    }();
    return all[static_cast<std::size_t>(Draw(0, static_cast<int>(all.size()) - 1))];
}

// Draws again until the market fits: 2 for US, 1 for HK. It comes to an end because kStocks holds
// stocks of both markets and the draw does not always take a subscribed one. The unknown code has
// market 1, so it can come up for HK but not for US.
const SoakClient::Stock& SoakClient::PickTradeStock(bool us) {
    for (;;) {
        const Stock& stock = PickStock();
        if (stock.market == (us ? 2 : 1)) {
            return stock;
        }
    }
}

void SoakClient::PutStock(const Stock& stock, Json::Value& param) const {
    param["Market"] = Text(stock.market);
    param["StockCode"] = stock.code;
}

// The picks are independent, so the same stock can appear twice in one array.
Json::Value SoakClient::StockArray() {
    Json::Value array(Json::arrayValue);
    const int count = Draw(1, 3);
    for (int i = 0; i < count; ++i) {
        Json::Value item(Json::objectValue);
        PutStock(PickStock(), item);
        array.append(item);
    }
    return array;
}

bool SoakClient::BuildOneStock(const RequestKind&, Json::Value& param) {
    PutStock(PickStock(), param);
    return true;
}

bool SoakClient::BuildGear(const RequestKind&, Json::Value& param) {
    PutStock(PickStock(), param);
    param["Num"] = Text(Draw(1, 10));
    return true;
}

bool SoakClient::BuildKLines(const RequestKind&, Json::Value& param) {
    PutStock(PickStock(), param);
    param["RehabType"] = Text(Draw(0, 2));
    param["KLType"] = Text(kKLTypes[Draw(0, static_cast<int>(std::size(kKLTypes)) - 1)]);
    param["Num"] = Text(Draw(1, 100));
    return true;
}

bool SoakClient::BuildTicker(const RequestKind&, Json::Value& param) {
    PutStock(PickStock(), param);
    param["Num"] = Text(Draw(1, 50));
    param["Sequence"] = Text(Chance(50) ? -1 : Draw(0, 100));
    return true;
}

bool SoakClient::BuildSubscribe(const RequestKind&, Json::Value& param) {
    const Stock& stock = PickStock();
    // Basic prices most often: the orders take their prices from them.
    const int kind = m_settings.services == SoakServices::Trade || Chance(40) ? kBasicPriceKind : Draw(1, 14);
    PutStock(stock, param);
    param["StockSubType"] = Text(kind);
    // Recorded when the request is built, whatever the reply will be, so a push that comes before
    // the reply counts as asked for.
    m_pushStocks.insert(StockKeyText(stock.market, stock.code));
    // The same stock and kind can be listed more than once, which makes the stock likelier to be
    // picked and lets it be unsubscribed as often.
    m_subscriptions.emplace_back(&stock, kind);
    m_knownToQuoteHost = true;
    return true;
}

// Takes a random subscription off the list and asks the server to end it. With none left it
// returns false, and Act draws another request.
bool SoakClient::BuildUnsubscribe(const RequestKind&, Json::Value& param) {
    if (m_subscriptions.empty()) {
        return false;
    }
    const std::size_t index = static_cast<std::size_t>(Draw(0, static_cast<int>(m_subscriptions.size()) - 1));
    // A copy, because the erase below removes the element. m_pushStocks keeps the stock, so a push
    // still on its way is not reported as foreign.
    const auto [stock, kind] = m_subscriptions[index];
    m_subscriptions.erase(m_subscriptions.begin() + static_cast<std::ptrdiff_t>(index));
    PutStock(*stock, param);
    param["StockSubType"] = Text(kind);
    m_knownToQuoteHost = true;
    return true;
}

bool SoakClient::BuildQuerySubs(const RequestKind&, Json::Value& param) {
    param["QueryAllSocket"] = Text(Draw(0, 1));
    return true;
}

bool SoakClient::BuildPushRegistration(const RequestKind&, Json::Value& param) {
    const Stock& stock = PickStock();
    PutStock(stock, param);
    param["StockPushType"] = Text(Draw(1, 14));
    // Removing a push goes through the same path as adding one, and it may name a stock that was
    // never registered.
    param["UnPush"] = Chance(20) ? "1" : "0";
    // Pushes registered before stay possible while the drop is on its way.
    m_pushStocks.insert(StockKeyText(stock.market, stock.code));
    m_knownToQuoteHost = true;
    return true;
}

bool SoakClient::BuildMarketDates(const RequestKind&, Json::Value& param) {
    param["Market"] = Text(Draw(1, 4));
    param["start_date"] = "2026-03-02";
    param["end_date"] = Chance(50) ? "2026-04-30" : "";
    return true;
}

bool SoakClient::BuildStockList(const RequestKind&, Json::Value& param) {
    param["Market"] = Text(Draw(1, 4));
    param["StockType"] = Text(Draw(3, 5));
    return true;
}

bool SoakClient::BuildStockArray(const RequestKind& kind, Json::Value& param) {
    // 1023 takes its stocks under a different member name from the other two requests built here,
    // 1015 and 1025.
    param[kind.protocol == 1023 ? "ReqArr" : "StockArr"] = StockArray();
    return true;
}

bool SoakClient::BuildHistoryKL(const RequestKind&, Json::Value& param) {
    PutStock(PickStock(), param);
    param["RehabType"] = Text(Draw(0, 2));
    param["KLType"] = Text(kKLTypes[Draw(0, static_cast<int>(std::size(kKLTypes)) - 1)]);
    param["start_date"] = "2026-01-01";
    param["end_date"] = "2026-06-30";
    param["MaxKLNum"] = Text(Draw(1, 200));
    param["NeedKLData"] = "";
    return true;
}

bool SoakClient::BuildPlateset(const RequestKind&, Json::Value& param) {
    param["Market"] = Text(Draw(1, 4));
    param["PlateClass"] = Text(Draw(0, 3));
    return true;
}

bool SoakClient::BuildPlateSubs(const RequestKind&, Json::Value& param) {
    param["Market"] = "1";
    param["StockCode"] = Chance(50) ? "BK1001" : PickStock().code;
    return true;
}

bool SoakClient::BuildGlobalState(const RequestKind&, Json::Value& param) {
    param["StateType"] = Text(Draw(0, 2));
    return true;
}

// Its row is marked kNever, so no Pending entry is made: the cookie is not compared with anything,
// and the request can be drawn again at any time.
bool SoakClient::BuildSwitchUser(const RequestKind&, Json::Value& param) {
    param["Cookie"] = Text(NextCookie());
    param["UserID"] = "12345678901";
    param["PasswordMD5"] = "e14fcd72fc01736928c70c08a0328de5";
    return true;
}

bool SoakClient::BuildKLPoints(const RequestKind&, Json::Value& param) {
    param["Cookie"] = Text(NextCookie());
    param["RehabType"] = Text(Draw(0, 2));
    param["KLType"] = "2";
    param["MaxKLNum"] = Text(Draw(1, 10));
    param["NoDataMode"] = Text(Draw(0, 2));
    param["TimePoints"] = "2026-03-03,2026-03-04";
    param["NeedKLData"] = "";
    param["StockArr"] = StockArray();
    return true;
}

bool SoakClient::BuildSuspend(const RequestKind&, Json::Value& param) {
    param["Cookie"] = Text(NextCookie());
    param["start_date"] = "2026-01-01";
    param["end_date"] = "2026-06-30";
    param["StockArr"] = StockArray();
    return true;
}

bool SoakClient::BuildUnlock(const RequestKind&, Json::Value& param) {
    param["Cookie"] = Text(NextCookie());
    // The added words make the password differ from the right one whatever that is, so failed
    // unlocks are exercised too.
    param["Password"] =
        Chance(90) ? m_settings.tradePassword : std::string("wrong ") + m_settings.tradePassword;
    return true;
}

// Builds a new order from the last price known for the stock. It returns false until a 1001 reply
// has brought a price, a step and a lot size that are all above 0.
bool SoakClient::BuildPlace(const RequestKind& kind, Json::Value& param) {
    const bool us = kind.protocol == 7003;
    const Stock& stock = PickTradeStock(us);
    PriceBook::Quote quote;
    if (!m_prices.Get(stock.code, quote) || quote.price <= 0 || quote.step <= 0 || quote.lot <= 0) {
        return false;
    }
    // Buys one step above the last price reach the ask and fill; the others wait in the book.
    const bool buy = Chance(70);
    // Up to two steps either side of the last price, but never below one step. With a price of
    // 35000 and a step of 50, a draw of -2 gives 34900; with a price of 50 the same draw would
    // give -50 and is raised to 50.
    const std::int64_t price = std::max<std::int64_t>(quote.step, quote.price + quote.step * Draw(-2, 2));
    param["EnvType"] = us ? "0" : Text(Chance(70) ? 0 : 1);
    param["Cookie"] = Text(NextCookie());
    param["OrderSide"] = buy ? "0" : "1";
    param["OrderType"] = "0";
    param["Price"] = Text(price);
    // Whole lots only: a lot of 100 gives 100 or 200.
    param["Qty"] = Text(quote.lot * Draw(1, 2));
    param["StockCode"] = stock.code;
    return true;
}

// Keeps the order unless its server id is already known for the same market and environment. The
// older entry wins, so a local id learned from the place reply is not replaced by the 0 of a push.
// Orders without a server id cannot be compared and are added each time.
void SoakClient::NoteOrder(const Order& order) {
    for (Order& known : m_orders) {
        if (known.us == order.us && known.env == order.env && order.orderId != 0 &&
            known.orderId == order.orderId) {
            return;
        }
    }
    m_orders.push_back(order);
    // New orders go to the back, so the first element is the oldest.
    if (m_orders.size() > kOrdersKept) {
        m_orders.erase(m_orders.begin());
    }
}

// Null when the connection knows no suitable order. The pointer refers into m_orders and is valid
// only until NoteOrder next changes the list, so the builders use it at once.
const SoakClient::Order* SoakClient::PickOrder(bool us) {
    std::vector<const Order*> found;
    for (const Order& order : m_orders) {
        // Simulated HK trading takes no local id: such an order needs its server id.
        if (order.us == us && (order.orderId != 0 || order.env == 0)) {
            found.push_back(&order);
        }
    }
    if (found.empty()) {
        return nullptr;
    }
    return found[static_cast<std::size_t>(Draw(0, static_cast<int>(found.size()) - 1))];
}

bool SoakClient::BuildChange(const RequestKind& kind, Json::Value& param) {
    const bool us = kind.protocol == 7005;
    const Order* order = PickOrder(us);
    if (order == nullptr) {
        return false;
    }
    PriceBook::Quote quote;
    // The result is not needed: unlike a new order, a change goes out even for a stock without a
    // known price, and a step or lot that is not above 0 is replaced by 1 or 100 below.
    m_prices.Get(order->code, quote);
    const std::int64_t step = quote.step > 0 ? quote.step : 1;
    param["EnvType"] = Text(order->env);
    param["Cookie"] = Text(NextCookie());
    // Both ids are sent and either can be 0: the server id of an order known only from its place
    // reply, or the local id of one known from a push.
    param["OrderID"] = Text(order->orderId);
    param["LocalID"] = Text(order->localId);
    param["Price"] = Text(std::max<std::int64_t>(step, quote.price + step * Draw(-2, 2)));
    param["Qty"] = Text((quote.lot > 0 ? quote.lot : 100) * Draw(1, 3));
    return true;
}

// Needs a known order of the right market, as BuildChange does, and names it by both ids.
bool SoakClient::BuildSetStatus(const RequestKind& kind, Json::Value& param) {
    const bool us = kind.protocol == 7004;
    const Order* order = PickOrder(us);
    if (order == nullptr) {
        return false;
    }
    param["EnvType"] = Text(order->env);
    param["Cookie"] = Text(NextCookie());
    param["OrderID"] = Text(order->orderId);
    param["LocalID"] = Text(order->localId);
    // Cancel mostly; HK also disables, enables and deletes.
    param["SetOrderStatus"] = Text(us || Chance(60) ? 0 : Draw(1, 3));
    return true;
}

bool SoakClient::BuildQuery(const RequestKind& kind, Json::Value& param) {
    param["EnvType"] = kind.protocol < 7000 ? Text(Draw(0, 1)) : "0";
    param["Cookie"] = Text(NextCookie());
    // The last digits mean the same in both ranges: 6011 and 7011 both give 11. Only 11 and 12
    // carry dates.
    const int query = kind.protocol % 1000;
    if (query == 11 || query == 12) {
        param["start_date"] = Chance(50) ? "2026-03-02" : "";
        param["end_date"] = "";
    }
    return true;
}

// Marks the market's order and deal pushes as asked for. The flag lasts until the connection is
// replaced, since nothing here unsubscribes.
bool SoakClient::BuildOrderDealSub(const RequestKind& kind, Json::Value& param) {
    const bool us = kind.protocol == 7100;
    param["Cookie"] = Text(NextCookie());
    param["EnvType"] = us ? "0" : Text(Draw(0, 1));
    param["OrderID"] = "";
    param["SubOrder"] = "1";
    param["SubDeal"] = "1";
    // With 1, together with the empty OrderID above, SendRequest counts the request as a first
    // push of all orders.
    param["FirstPush"] = Text(Draw(0, 1));
    (us ? m_usOrderDeals : m_hkOrderDeals) = true;
    return true;
}

// Serves 6013 and 7006, whose rows expect an answer within kUnservedLatestMs, so no further
// members are filled in.
bool SoakClient::BuildCookieOnly(const RequestKind&, Json::Value& param) {
    param["Cookie"] = Text(NextCookie());
    return true;
}
