/*
 * Turns the stocks of a request into one host snapshot call, and the records that come back into
 * reply items holding scaled integers and formatted times. AskHost hands back the host's cookie
 * while an answer is outstanding, or 0 when there is nothing to wait for. AnswerOf then builds the
 * body record by record through ItemOf, or OnTimedOut cancels the call under that same cookie.
 * AskHost and OnTimedOut both use the service given to SetQuoteRequest, so it has to be set before
 * requests arrive.
 */
#include "selvane/quote/PluginSnapshot.h"

#include <string>

#include "common/Utf8.h"
#include "selvane/quote/HostItems.h"
#include "selvane/service/HostNumbers.h"
#include "selvane/service/HostResult.h"

namespace {

constexpr double kPriceScale = 1000;    // prices, amounts and most ratios in thousandths
constexpr double kRatioScale = 100000;  // turnover rate, street ratio and premium
constexpr int kPriceSpreadMode = 1;
constexpr int kRefusalVersion = 1;  // a refused request is answered with a header of its own

std::int64_t Price(double value) {
    return RoundScaled<std::int64_t>(value, kPriceScale);
}

// The caller picks the scale, so the same input gives different integers: 0.0512 is 5120 with
// kRatioScale but 51 with kPriceScale.
std::int32_t Ratio(double value, double scale) {
    return RoundScaled<std::int32_t>(value, scale);
}

// The low 32 bits, which is what the host formats.
int TimeValue(INT64 value) {
    return static_cast<std::int32_t>(value);
}

}  // namespace

QuoteError CPluginSnapshot::CheckRequest(const Req& req) {
    return req.StockArr.empty() ? QuoteError{404, errtext::kBadParameters} : QuoteError{};
}

// Every stock must be known before the host is asked once for all of them.
int CPluginSnapshot::AskHost(const WaitingReq& waiting) {
    std::vector<INT64> stockIds;
    stockIds.reserve(waiting.request.StockArr.size());
    // Collects the ids in the order of the request. One unknown stock refuses the whole request
    // with 402, so the host never gets a partial list.
    const bool known = LookUpStocks(waiting.request.StockArr,
                                    [&](INT64 stockId, const auto&) { stockIds.push_back(stockId); });
    if (!known) {
        ReplyReqError(waiting, 402, errtext::kStockNotFound);
        return 0;
    }
    if (m_pQuoteRequest == nullptr) return 0;
    int cookie = 0;
    const int result = m_pQuoteRequest->RequestSnapshot(&PLUGIN_GUID_SELVANE, stockIds.data(),
                                                        static_cast<int>(stockIds.size()), &cookie);
    // Both conditions matter: the cookie is the only link between this request and the host's
    // later result, and 0 is kept to mean that no request is outstanding.
    if (result == 0 && cookie != 0) return cookie;
    // An accepted request without a cookie could never be answered.
    if (result == 0) {
        ReplyRefusal(waiting, 400, errtext::kUnknownRequestError);
    } else {
        // Declared ahead of the call so that the buffer handed to HostResultToErrDesc lives until
        // ReplyRefusal has returned.
        std::string text;
        ReplyRefusal(waiting, HostResultToErrCode(result), HostResultToErrDesc(text, result));
    }
    return 0;
}

// Fills the header from constants instead of copying it from the request, and leaves the snapshot
// array empty.
void CPluginSnapshot::ReplyRefusal(const WaitingReq& waiting, INT64 code, std::string_view text) {
    Ret ret;
    ret.Version = kRefusalVersion;
    ret.Protocol = SnapshotTraits::kProtocol;
    ret.ErrCode = code;
    ret.ErrDesc = text;
    SendReply(waiting, ret);
}

// One item per record, in the host's order.
CPluginSnapshot::Ret CPluginSnapshot::AnswerOf(const WaitingReq&, const HostSnapshotRecord* records,
                                               int count) {
    Ret body;
    // A null array or a count of 0 gives an empty list, which is still returned as an answer.
    for (int index = 0; records != nullptr && index < count; ++index)
        body.SnapshotArr.push_back(ItemOf(records[index]));
    return body;
}

void CPluginSnapshot::OnTimedOut(const WaitingReq& waiting) {
    const std::string line = "snapshot req timeout, cookie=" + std::to_string(waiting.cookie);
    platform::OutputDebugString(line.c_str());
    if (m_pQuoteRequest != nullptr) m_pQuoteRequest->CancelSnapshot(waiting.cookie);
}

Snapshot_SnapshotArrItem CPluginSnapshot::ItemOf(const HostSnapshotRecord& record) const {
    const INT64 stockId = record.StockID;
    Snapshot_SnapshotArrItem item;
    item.StockID = stockId;
    StockKey key;
    // A stock missing from the cache keeps the default code and market; its item is sent all the
    // same and can be told by StockID.
    if (g_pStockIDCache != nullptr && g_pStockIDCache->FindStockKey(stockId, &key)) {
        item.StockCode = key.code;
        item.MarketType = key.market;
    }
    item.RetErrCode = record.RetErrCode;
    item.StockType = record.StockType;
    item.NominalPrice = Price(record.NominalPrice);
    item.LastClose = Price(record.LastClose);
    item.OpenPrice = Price(record.OpenPrice);
    item.UpdateTime = record.UpdateTime;
    item.UpdateTimeStr =
        WideToUtf8(HostDateTimeText(*QuoteData(), stockId, TimeValue(record.UpdateTime)).c_str());
    item.SuspendFlag = record.SuspendFlag;
    item.ListingStatus = record.ListingStatus;
    item.ListingDate = record.ListingDate;
    item.Volume = record.Volume;
    item.Turnover = Price(record.Turnover);
    item.HighestPrice = Price(record.HighestPrice);
    item.LowestPrice = Price(record.LowestPrice);
    item.TurnoverRate = Ratio(record.TurnoverRate, kRatioScale);
    item.LotSize = record.LotSize;
    // Reads the already scaled item.OpenPrice, so it must stay below that assignment; an opening
    // price of 12.5 is passed as 12500.
    item.PriceSpread =
        QuoteData()->GetPriceSpread(stockId, static_cast<std::int32_t>(item.OpenPrice), kPriceSpreadMode);

    item.Eqt_Valid = record.EqtValid;
    item.Eqt_IssuedShares = static_cast<std::int64_t>(record.IssuedShares);
    item.Eqt_NetAssetValue = Price(record.NetAssetValue);
    item.Eqt_NetProfit = Price(record.NetProfit);
    item.Eqt_EarningPerShare = Price(record.EarningPerShare);
    item.Eqt_OutStandingShares = static_cast<std::int64_t>(record.OutStandingShares);
    item.Eqt_NetAssetPerShare = Price(record.NetAssetPerShare);
    item.Eqt_EYRatio = Ratio(record.EYRatio, kPriceScale);
    item.Eqt_PERatio = Ratio(record.PERatio, kPriceScale);
    item.Eqt_PBRatio = Ratio(record.PBRatio, kPriceScale);
    // The equity fields above are copied whatever the flag says; only the two market values depend
    // on it.
    if (record.EqtValid != 0) {
        const double price = record.NominalPrice * kPriceScale;
        // The price is already in thousandths, hence the scale of 1. Rounding comes last here but
        // first in the next value: at 1.2346 with 1000 shares this gives 1234600, while
        // CircularMarketVal multiplies the rounded 1235 and gives 1235000.
        item.TotalMarketVal = RoundScaled<std::int64_t>(price * static_cast<double>(record.IssuedShares), 1);
        item.CircularMarketVal = SaturateCast<std::int64_t>(static_cast<double>(Price(record.NominalPrice)) *
                                                            static_cast<double>(record.OutStandingShares));
    }

    item.Wrt_Valid = record.WrtValid;
    item.Wrt_ConversionRatio = record.ConversionRatio;
    item.Wrt_Type = record.WrtType;
    item.Wrt_StrikePrice = Price(record.StrikePrice);
    item.Wrt_MaturityDate = record.MaturityDate;
    item.Wrt_EndTradeDate = record.EndTradeDate;
    item.Wrt_OwnerStockID = record.OwnerStockID;
    item.Wrt_RecoveryPrice = Price(record.RecoveryPrice);
    item.Wrt_StreetVol = record.StreetVol;
    item.Wrt_IssueVol = record.IssueVol;
    // StreetRatio and Premium use the finer scale, Delta and ImpliedVolatility the thousandths; a
    // client has to divide each by its own scale.
    item.Wrt_StreetRatio = Ratio(record.StreetRatio, kRatioScale);
    item.Wrt_Delta = Ratio(record.Delta, kPriceScale);
    item.Wrt_ImpliedVolatility = Ratio(record.ImpliedVolatility, kPriceScale);
    item.Wrt_Premium = Ratio(record.Premium, kRatioScale);
    // The raw dates and the owner id above are always sent; their readable forms are added only
    // for a valid warrant record.
    if (record.WrtValid != 0) {
        item.Wrt_MaturityDateStr =
            WideToUtf8(HostDateTimeText(*QuoteData(), stockId, TimeValue(record.MaturityDate)).c_str());
        item.Wrt_EndTradeDateStr =
            WideToUtf8(HostDateTimeText(*QuoteData(), stockId, TimeValue(record.EndTradeDate)).c_str());
        // An id of 0 means no underlying stock, so the owner's code and market keep their
        // defaults.
        if (record.OwnerStockID != 0) {
            const HostStock owner = DescribeStock(*QuoteData(), record.OwnerStockID, 0);
            item.Wrt_OwnerStockCode = owner.code;
            item.Wrt_OwnerMarketType = owner.market;
        }
    }
    return item;
}
