#pragma once
// The five services the simulated host core can hand out (or withhold), and the groups of asynchronous
// answers the host can be told to hold back or refuse.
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

// Groups of asynchronous host answers that the host can be told never to give (silent) or to refuse at the
// call (refused). Names as the command line spells them.
enum class AnswerGroup { Quote, Trade };

struct AnswerGroupName {
    AnswerGroup group;
    const char* name;
};

inline constexpr std::array<AnswerGroupName, 2> kAnswerGroups = {{
    {AnswerGroup::Quote, "quote"},
    {AnswerGroup::Trade, "trade"},
}};

}  // namespace hostsim
