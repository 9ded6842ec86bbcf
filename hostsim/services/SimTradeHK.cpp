/*
 * Builds the HK service by binding its desk to TradeMarket::HK and to the interface name that
 * prefixes its recorded calls.
 */
#include "hostsim/services/SimTradeHK.h"

namespace hostsim {

SimTradeHK::SimTradeHK(CallRecorder& recorder, Broker& broker)
    : m_desk("IHostTrade_HK", TradeMarket::HK, broker, recorder) {}

}  // namespace hostsim
