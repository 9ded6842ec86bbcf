/*
 * Answers a request with a single host call: the request's stocks become an id list, the host
 * returns an array of event records, and each record becomes one reply item. ItemOf finds market
 * and code by the record's stock id in m_stockNames, which outlives the request. A failed host
 * call yields an error and no items.
 */
#include "selvane/quote/PluginExRightInfo.h"

#include "selvane/service/HostNumbers.h"

namespace {

// An amount of 1.25 goes out as 125000.
constexpr double kScale = 100000.0;  // ratios, amounts and factors go out in hundred-thousandths

}  // namespace

CPluginExRightInfo::Answer CPluginExRightInfo::ReadHost(const WaitingReq& waiting) {
    std::vector<INT64> ids;
    LookUpStocks(waiting.request.StockArr, [&ids](INT64 id, const QuoteStockItem&) { ids.push_back(id); });
    HostExRightItem* items = nullptr;
    int count = 0;
    Answer answer;
    if (!QuoteData()->GetExRightInfo(ids.empty() ? nullptr : ids.data(), static_cast<int>(ids.size()), &items,
                                     &count)) {
        answer.error = {400, errtext::kUnknownError};
        return answer;
    }
    // A call that succeeds with a null array gives an empty list, not an error.
    for (int index = 0; items != nullptr && index < count; ++index)
        answer.body.ExRightInfoArr.push_back(ItemOf(items[index]));
    return answer;
}

ExRightInfo_ExRightInfoArrItem CPluginExRightInfo::ItemOf(const HostExRightItem& host) const {
    ExRightInfo_ExRightInfoArrItem item;
    // An event of a stock that is not in the map is still sent, with Market and StockCode left as
    // the item was created.
    if (const auto name = m_stockNames.find(host.StockID); name != m_stockNames.end()) {
        item.Market = name->second.first;
        item.StockCode = name->second.second;
    }
    item.ExDivDate = YyyyMmDdText(host.ExDivDate);
    item.SplitRatio = RatioScaled<std::int32_t>(host.SplitBase, host.SplitErt);
    item.PerShareDivRatio = RatioScaled<std::int32_t>(host.PerShareDivBase, host.PerShareDivErt);
    item.AllotmentRatio = RatioScaled<std::int32_t>(host.AllotmentBase, host.AllotmentErt);
    item.AllotmentPrice = RoundScaled<std::int64_t>(host.AllotmentPrice, kScale);
    item.PerShareTransRatio = RatioScaled<std::int32_t>(host.PerShareTransBase, host.PerShareTransErt);
    item.StkSpoRatio = RatioScaled<std::int32_t>(host.StkSpoBase, host.StkSpoErt);
    item.StkSpoPrice = RoundScaled<std::int64_t>(host.StkSpoPrice, kScale);
    // With a zero divisor the division is skipped and PerCashDiv keeps its initial value.
    if (host.CashDivDivisor != 0)
        item.PerCashDiv = CutScaled<std::int64_t>(host.PerCashDiv / host.CashDivDivisor, kScale);
    item.ForwardAdjFactorA = RoundScaled<std::int64_t>(host.ForwardAdjFactorA, kScale);
    item.ForwardAdjFactorB = RoundScaled<std::int64_t>(host.ForwardAdjFactorB, kScale);
    item.BackwardAdjFactorA = RoundScaled<std::int64_t>(host.BackwardAdjFactorA, kScale);
    item.BackwarAdjFactorB = RoundScaled<std::int64_t>(host.BackwardAdjFactorB, kScale);
    return item;
}
