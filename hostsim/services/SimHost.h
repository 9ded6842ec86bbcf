#pragma once
// The simulated host as a whole: the seeded universe, the five services, the core object that hands them
// out, the call recorder they all write to and the clock they live on. Tests build one, optionally
// withholding services, pass Core() to the plug-in's Init and read Recorder().
#include <cstdint>
#include <memory>
#include <set>

#include "hostsim/broker/Broker.h"
#include "hostsim/broker/PriceSource.h"
#include "hostsim/clock/ManualClock.h"
#include "hostsim/clock/WindowClock.h"
#include "hostsim/market/SimMarket.h"
#include "hostsim/market/StockUniverse.h"
#include "hostsim/recording/CallRecorder.h"
#include "hostsim/services/HostService.h"
#include "hostsim/services/MarketPriceSource.h"
#include "hostsim/services/PluginCallbacks.h"
#include "hostsim/services/QuoteFeed.h"
#include "hostsim/services/SimHostCore.h"
#include "hostsim/services/SimQuoteData.h"
#include "hostsim/services/SimQuoteRequest.h"
#include "hostsim/services/SimReport.h"
#include "hostsim/services/SimTradeHK.h"
#include "hostsim/services/SimTradeUS.h"
#include "hostsim/services/TradeCallbackRelay.h"

namespace hostsim {

// Everything the host can be told, by a test directly or by vorn-host's command line (whose option table in
// app/HostCommandLine.cpp sets these fields).
struct SimHostOptions {
    std::uint64_t seed = 1;
    std::set<HostService> withheld;
    // The clock moves only when the test steps ManualClock(); otherwise it is a timer of the thread that
    // attaches the plug-in. Callbacks run on the stepping thread, so a test with a plug-in steps it on the
    // plug-in's window thread (PluginHarness::RunOnWindowThread).
    bool manualClock = false;
    // The broker's own settings; its seed, answer delay, silence or refusal and whether it keeps the requests
    // it received come from the fields here (seed, answerMs, silent and refused with AnswerGroup::Trade,
    // recordCalls).
    BrokerOptions broker;
    bool recordCalls = true;             // the program keeps no record (nobody reads it)
    std::int64_t tickMs = 1000;          // market clock period; 0 freezes the market
    std::int64_t answerMs = 20;          // delay of every asynchronous answer
    int subscriptionLimit = 500;         // over all connections
    std::int64_t unsubscribeWaitMs = 0;  // a younger subscription may not be dropped (result 6)
    std::int64_t heartbeatMs = 10000;    // 0 = no heartbeat
    std::int64_t marketStateMs = 0;      // period of market-state changes; 0 = never
    std::set<AnswerGroup> silent;        // accepted, never answered
    std::set<AnswerGroup> refused;       // refused at the call
    // A host fault for tests: snapshots and plate fetches are accepted without writing a cookie.
    bool cookielessRequests = false;
};

class SimHost {
public:
    explicit SimHost(const SimHostOptions& options = {});
    SimHost(const SimHost&) = delete;
    SimHost& operator=(const SimHost&) = delete;
    ~SimHost();

    IHostCore* Core() { return &m_core; }
    SimHostCore& CoreObject() { return m_core; }
    CallRecorder& Recorder() { return m_recorder; }
    const StockUniverse& Universe() const { return m_universe; }
    // The market behind the quote services, for tests to step (through the clock) and read.
    SimMarket& Market() { return m_market; }

    SimQuoteData& QuoteData() { return m_quoteData; }
    SimQuoteRequest& QuoteRequest() { return m_quoteRequest; }
    SimReport& Report() { return m_report; }
    SimTradeHK& TradeHK() { return m_tradeHK; }
    SimTradeUS& TradeUS() { return m_tradeUS; }
    // The simulated broker behind both trade services, for tests to read.
    hostsim::Broker& Broker() { return m_broker; }

    // On the thread that called the plug-in's Init (the host's main thread, which runs the message loop),
    // right after Init: fetches the plug-in's callbacks and starts the clock there, so every task of the
    // market and broker, and every callback, runs on that thread. Detach there before UnInit.
    void AttachPlugin(IVkPluginMoudle& plugin);
    void DetachPlugin();
    const PluginCallbacks& Callbacks() const { return m_callbacks; }

    SimClock& Clock() { return *m_clock; }
    // The hand-stepped clock when the options asked for one, else null.
    hostsim::ManualClock* ManualClock() { return m_manualClock.get(); }

private:
    static MarketOptions MarketOptionsOf(const SimHostOptions& options);
    static BrokerOptions BrokerOptionsOf(const SimHostOptions& options);

    // One of the two is made; the services hold on to m_clock.
    std::unique_ptr<hostsim::ManualClock> m_manualClock;
    std::unique_ptr<WindowClock> m_windowClock;
    SimClock* m_clock;
    CallRecorder m_recorder;
    PluginCallbacks m_callbacks;
    QuoteFeed m_quoteFeed;
    StockUniverse m_universe;
    SimMarket m_market;
    MarketPriceSource m_marketPrices;
    FallbackPrices m_brokerPrices;
    TradeCallbackRelay m_tradeCallbacks;  // outlives the broker that calls it
    hostsim::Broker m_broker;
    SimQuoteData m_quoteData;
    SimQuoteRequest m_quoteRequest;
    SimReport m_report;
    SimTradeHK m_tradeHK;
    SimTradeUS m_tradeUS;
    SimHostCore m_core;
};

}  // namespace hostsim
