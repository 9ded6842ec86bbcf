#pragma once
// The plug-in module with its quote service, run in the test process on a window thread of its own against
// FakeQuoteHost, with a clock that tests can move forward and stop (the timers themselves keep real time).
// Clients talk to it over loopback TCP.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FakeQuoteHost.h"
#include "selvane/frame/PluginModule.h"
#include "selvane/hostapi/IQuoteInfoCallback.h"
#include "selvane/hostapi/IQuoteKLCallback.h"
#include "selvane/quote/PluginBasicPrice.h"
#include "support/ApiText.h"
#include "support/LoopThread.h"
#include "support/Marker.h"
#include "support/TcpClient.h"

namespace quotetest {

class QuoteWorld {
public:
    // prepare runs before Init, on the window thread (for services left out and the like).
    explicit QuoteWorld(const std::function<void(FakeQuoteHost&)>& prepare = {});
    ~QuoteWorld();
    QuoteWorld(const QuoteWorld&) = delete;
    QuoteWorld& operator=(const QuoteWorld&) = delete;

    int Port() const { return m_port; }
    // Runs fn on the window thread, where the plug-in calls the host; returns once it has run.
    void OnWindowThread(const std::function<void()>& fn);
    // The callbacks the host calls, on the window thread.
    IQuoteInfoCallback* Info() const { return m_info; }
    IQuoteKLCallback* KL() const { return m_kl; }
    // Waits until pred, run on the window thread, holds; checked again after each asynchronous host request.
    bool WaitUntil(const std::function<bool()>& pred,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The host's pull calls so far.
    std::vector<PullCall> Pulls();
    // Runs fn with the host on the window thread; the number of the host's calls of an operation.
    void OnHost(const std::function<void(FakeQuoteHost&)>& fn) {
        OnWindowThread([&] { fn(host); });
    }
    int HostCalls(const std::string& name);
    // Moves the plug-in's tick count forward.
    void AdvanceClock(std::uint32_t ms) { m_offset += ms; }
    // From now on the plug-in's tick count moves only by AdvanceClock, so that what it does at a time limit
    // follows the time the test added, however slowly this thread runs.
    void FreezeClock();
    // Waits until a tick of a handler's timer of this event (kSweepTimer or kExpiryTimer) begins on the
    // window thread after the call: what the tick does comes before whatever the thread handles next, a
    // marker's line say. Every handler's timers have the same events.
    bool WaitForTimerTick(int event, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    FakeQuoteHost host;

private:
    std::mutex m_tickLock;
    std::condition_variable m_ticked;
    std::map<int, std::uint64_t> m_eventTicks;  // ticks begun, of the events waited for
    LoopThread m_loop;
    std::unique_ptr<CPluginModule> m_module;
    std::atomic<std::uint32_t> m_offset{0};
    std::atomic<bool> m_frozen{false};
    std::atomic<std::uint32_t> m_frozenAt{0};
    IQuoteInfoCallback* m_info = nullptr;
    IQuoteKLCallback* m_kl = nullptr;
    int m_port = 0;
};

// One request line (CR LF added) and the next message, or nothing in time.
std::optional<std::string> Ask(testsupport::TcpClient& client, std::string_view line,
                               std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Sends the line and expects the reply, or (reply empty) that nothing comes before the answers to two
// markers.
void ExpectAnswer(testsupport::TcpClient& client, const std::string& line, const std::string& reply);

// A request and what it is answered; an empty reply means none at all. Rows of the handlers' case tables.
struct AnswerCase {
    const char* name;
    std::string request;
    std::string reply;
};

inline void ExpectAnswer(testsupport::TcpClient& client, const AnswerCase& row) {
    ExpectAnswer(client, row.request, row.reply);
}

// The case's name, for INSTANTIATE_TEST_SUITE_P.
inline std::string CaseName(const testing::TestParamInfo<AnswerCase>& info) {
    return info.param.name;
}

// A batch-basic record of the host with every figure set, and its item in a reply or push when the host's
// price step is 200.
inline const HostBatchBasicRecord kBatchBasicRecord = {.Open = 350000,
                                                       .LastClose = 348000,
                                                       .CurPrice = 352000,
                                                       .High = 355000,
                                                       .Low = 349000,
                                                       .Amplitude = -1720,
                                                       .Volume = 12345678901,
                                                       .Turnover = 4321000000000,
                                                       .TradeState = 1,
                                                       .TurnoverRate = 125,
                                                       .Time = 1496280600,
                                                       .ListTime = 1087344000};

inline std::string BatchBasicItem(std::string_view market, std::string_view code,
                                  std::string_view suspension = "1") {
    return R"({"Amplitude":"-1720","CurPrice":"352000","Date":"D1496280600","High":"355000",)"
           R"("LastClose":"348000","ListTime":"D1087344000","Low":"349000","Market":")" +
           std::string(market) + R"(","Open":"350000","PriceSpread":"200","StockCode":")" +
           std::string(code) + R"(","Suspension":")" + std::string(suspension) +
           R"(","Time":"H1496280600","Turnover":"4321000000000","TurnoverRate":"125","Volume":"12345678901"})";
}

// What every handler of the one shape shares: the age past which a waiting request is answered 502, how long
// an answer is kept after its last use, and the ids of the timers that sweep them.
inline constexpr std::uint32_t kRequestLifeMs = CPluginBasicPrice::kRequestTimeoutMs;
inline constexpr std::uint32_t kAnswerLifeMs = CPluginBasicPrice::kAnswerLifeMs;
inline constexpr int kSweepTimer = CPluginBasicPrice::TIMER_EVENT_REQ_TIMEOUT;
inline constexpr int kExpiryTimer = CPluginBasicPrice::TIMER_EVENT_ANSWER_EXPIRE;

// The request and reply texts every suite of the servers shares, and the marker that shows that nothing
// was sent.
using e2e::QuoteReply;
using e2e::QuoteRequest;
using testsupport::NothingBeforeMarkers;

}  // namespace quotetest
