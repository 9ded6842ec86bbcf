/*
 * Builds the US service by binding its desk to TradeMarket::US and to the interface name that
 * prefixes its recorded calls.
 */
#include "hostsim/services/SimTradeUS.h"

namespace hostsim {

SimTradeUS::SimTradeUS(CallRecorder& recorder, Broker& broker)
    : m_desk("IHostTrade_US", TradeMarket::US, broker, recorder) {}

}  // namespace hostsim
