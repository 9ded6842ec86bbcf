/*
 * Copies one host record into the answer and joins its three version numbers into a text, such as
 * 3, 12 and 1 into "3.12.1".
 */
#include "selvane/quote/PluginGlobalState.h"

#include <string>

CPluginGlobalState::Answer CPluginGlobalState::ReadHost(const WaitingReq&) {
    // Zeroed first: a field the host does not fill goes out as 0.
    HostGlobalStateRecord record{};
    QuoteData()->GetGlobalState(&record);
    Answer answer;
    Ret& body = answer.body;
    body.Quote_Logined = record.QuoteLogined;
    body.Trade_Logined = record.TradeLogined;
    body.Market_HK = record.MarketHK;
    body.Market_HKFuture = record.MarketHKFuture;
    body.Market_US = record.MarketUS;
    body.Market_SH = record.MarketSH;
    body.Market_SZ = record.MarketSZ;
    body.TimeStamp = record.TimeStamp;
    body.Version = std::to_wstring(record.Version1) + L'.' + std::to_wstring(record.Version2) + L'.' +
                   std::to_wstring(record.Version3);
    return answer;
}
