#pragma once
// The simulated host as a whole: the seeded universe, the five services, the core object that hands them
// out and the call recorder they all write to. Tests build one, optionally withholding services, pass
// Core() to the plug-in's Init and read Recorder().
#include <cstdint>
#include <set>

#include "hostsim/CallRecorder.h"
#include "hostsim/HostService.h"
#include "hostsim/PluginCallbacks.h"
#include "hostsim/SimHostCore.h"
#include "hostsim/SimQuoteData.h"
#include "hostsim/SimQuoteRequest.h"
#include "hostsim/SimReport.h"
#include "hostsim/SimTradeHK.h"
#include "hostsim/SimTradeUS.h"
#include "hostsim/StockUniverse.h"

namespace hostsim {

struct SimHostOptions {
    std::uint64_t seed = 1;
    std::set<HostService> withheld;
};

class SimHost {
public:
    explicit SimHost(const SimHostOptions& options = {});
    SimHost(const SimHost&) = delete;
    SimHost& operator=(const SimHost&) = delete;

    IHostCore* Core() { return &m_core; }
    SimHostCore& CoreObject() { return m_core; }
    CallRecorder& Recorder() { return m_recorder; }
    const StockUniverse& Universe() const { return m_universe; }

    SimQuoteData& QuoteData() { return m_quoteData; }
    SimQuoteRequest& QuoteRequest() { return m_quoteRequest; }
    SimReport& Report() { return m_report; }
    SimTradeHK& TradeHK() { return m_tradeHK; }
    SimTradeUS& TradeUS() { return m_tradeUS; }

    // The plug-in's callbacks, fetched once it is initialised; the simulated market calls them on the
    // window thread. Detach before UnInit.
    void AttachPlugin(IVkPluginMoudle& plugin) { m_callbacks = PluginCallbacks::FetchFrom(plugin); }
    void DetachPlugin() { m_callbacks = PluginCallbacks{}; }
    const PluginCallbacks& Callbacks() const { return m_callbacks; }

private:
    CallRecorder m_recorder;
    StockUniverse m_universe;
    SimQuoteData m_quoteData;
    SimQuoteRequest m_quoteRequest;
    SimReport m_report;
    SimTradeHK m_tradeHK;
    SimTradeUS m_tradeUS;
    SimHostCore m_core;
    PluginCallbacks m_callbacks;
};

}  // namespace hostsim
