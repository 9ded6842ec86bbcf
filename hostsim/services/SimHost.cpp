#include "hostsim/services/SimHost.h"

namespace hostsim {

SimHost::SimHost(const SimHostOptions& options)
    : m_manualClock(options.manualClock ? std::make_unique<hostsim::ManualClock>() : nullptr),
      m_windowClock(options.manualClock ? nullptr : std::make_unique<WindowClock>()),
      m_clock(m_manualClock ? static_cast<SimClock*>(m_manualClock.get()) : m_windowClock.get()),
      m_universe(options.seed),
      // The broker fills against the universe's base prices until the simulated market quotes them.
      m_brokerPrices(m_universe, nullptr),
      m_broker(options.broker, *m_clock, m_universe, m_brokerPrices),
      m_quoteData(m_universe, m_recorder),
      m_quoteRequest(m_recorder),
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
}

void SimHost::AttachPlugin(IVkPluginMoudle& plugin) {
    m_callbacks = PluginCallbacks::FetchFrom(plugin);
    m_tradeCallbacks.Attach(m_callbacks.tradeHK, m_callbacks.tradeUS);
    if (m_windowClock != nullptr) {
        m_windowClock->Start();
    }
}

void SimHost::DetachPlugin() {
    if (m_windowClock != nullptr) {
        m_windowClock->Stop();
    }
    m_tradeCallbacks.Detach();
    m_callbacks = PluginCallbacks{};
}

}  // namespace hostsim
