#pragma once
// The five services the simulated host core can hand out (or withhold).
#include <array>

#include "selvane/hostapi/GUID.h"

namespace hostsim {

enum class HostService { QuoteData, QuoteRequest, Report, TradeHK, TradeUS };

struct HostServiceId {
    HostService service;
    GUID id;
    const char* name;
};

inline constexpr std::array<HostServiceId, 5> kHostServices = {{
    {HostService::QuoteData, IID_IHostQuoteData, "IHostQuoteData"},
    {HostService::QuoteRequest, IID_IHostQuoteRequest, "IHostQuoteRequest"},
    {HostService::Report, IID_IHostReport, "IHostReport"},
    {HostService::TradeHK, IID_IHostTrade_HK, "IHostTrade_HK"},
    {HostService::TradeUS, IID_IHostTrade_US, "IHostTrade_US"},
}};

}  // namespace hostsim
