/*
 * Wires clock, market, broker and services into one host and controls when a plug-in is connected.
 * Construction builds the parts on one shared clock and recorder, then hands the services to the
 * core and links the listeners. AttachPlugin fills the callback pointers that the quote feed
 * reads, and DetachPlugin empties them again; with a window clock they also start and stop time.
 */
#include "hostsim/services/SimHost.h"

namespace hostsim {

SimHost::SimHost(const SimHostOptions& options)
    : m_manualClock(options.manualClock ? std::make_unique<hostsim::ManualClock>() : nullptr),
      m_windowClock(options.manualClock ? nullptr : std::make_unique<WindowClock>()),
      m_clock(m_manualClock ? static_cast<SimClock*>(m_manualClock.get()) : m_windowClock.get()),
      m_quoteFeed(m_callbacks, m_recorder),
      m_universe(options.seed),
      m_market(m_universe, MarketOptionsOf(options), *m_clock),
      m_marketPrices(m_market),
      m_brokerPrices(m_universe, &m_marketPrices),
      m_broker(BrokerOptionsOf(options), *m_clock, m_universe, m_brokerPrices),
      m_quoteData(m_market, m_recorder, options.refused.count(AnswerGroup::Quote) != 0),
      m_quoteRequest(m_market, m_recorder, options.refused.count(AnswerGroup::Quote) != 0),
      m_report(m_recorder),
      m_tradeHK(m_recorder, m_broker),
      m_tradeUS(m_recorder, m_broker),
      m_core(m_recorder) {
    // The plug-in casts *out back to the interface it asked for, so each service goes in as that interface.
    m_core.Provide(HostService::QuoteData, static_cast<IHostQuoteData*>(&m_quoteData));
    m_core.Provide(HostService::QuoteRequest, static_cast<IHostQuoteRequest*>(&m_quoteRequest));
    m_core.Provide(HostService::Report, static_cast<IHostReport*>(&m_report));
    m_core.Provide(HostService::TradeHK, static_cast<IHostTrade_HK*>(&m_tradeHK));
    m_core.Provide(HostService::TradeUS, static_cast<IHostTrade_US*>(&m_tradeUS));
    for (HostService service : options.withheld) {
        m_core.Withhold(service, true);
    }
    m_broker.SetEvents(&m_tradeCallbacks);
    m_recorder.SetRecording(options.recordCalls);
    m_market.SetListener(&m_quoteFeed);
    m_quoteRequest.SetCookieless(options.cookielessRequests);
    m_market.SetTickListener([this] { m_broker.OnMarketMoved(); });
}

SimHost::~SimHost() {
    // Cuts the market off from the feed before any member is destroyed.
    m_market.SetListener(nullptr);
}

MarketOptions SimHost::MarketOptionsOf(const SimHostOptions& options) {
    MarketOptions market;
    market.tickMs = options.tickMs;
    market.answerMs = options.answerMs;
    market.silentPulls = options.silent.count(AnswerGroup::Quote) != 0;
    market.subscriptionLimit = options.subscriptionLimit;
    market.unsubscribeWaitMs = options.unsubscribeWaitMs;
    market.heartbeatMs = options.heartbeatMs;
    market.marketStateMs = options.marketStateMs;
    return market;
}

BrokerOptions SimHost::BrokerOptionsOf(const SimHostOptions& options) {
    BrokerOptions broker = options.broker;
    broker.seed = options.seed;
    broker.answerMs = options.answerMs;
    broker.keepRequests = options.recordCalls;
    // Refusal wins when the options ask for both; with neither, the mode already in options.broker
    // stands.
    if (options.refused.count(AnswerGroup::Trade) != 0) {
        broker.answers = AnswerMode::Refuse;
    } else if (options.silent.count(AnswerGroup::Trade) != 0) {
        broker.answers = AnswerMode::Silent;
    }
    return broker;
}

void SimHost::AttachPlugin(IVkPluginMoudle& plugin) {
    // The pointers must be in place before the clock starts, or early events would find null and
    // be dropped.
    m_callbacks = PluginCallbacks::FetchFrom(plugin);
    m_tradeCallbacks.Attach(m_callbacks.tradeHK, m_callbacks.tradeUS);
    if (m_windowClock != nullptr) {
        m_windowClock->Start();
    }
}

void SimHost::DetachPlugin() {
    // Undoes the attachment in reverse: the clock stops first, so that it does not drive events
    // while the callbacks are being cleared.
    if (m_windowClock != nullptr) {
        m_windowClock->Stop();
    }
    m_tradeCallbacks.Detach();
    m_callbacks = PluginCallbacks{};
}

}  // namespace hostsim
