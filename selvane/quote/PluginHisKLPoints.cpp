/*
 * CheckRequest bounds the time points, AskHost sends stocks and points to the host in one request,
 * and AnswerOf cuts the returned block back into stocks. The block is matched by position alone,
 * so AskHost and AnswerOf both derive the points and the number of stocks from the request through
 * TimePointsOf and StocksConsidered. A change to either helper therefore shifts both sides
 * together.
 */
#include "selvane/quote/PluginHisKLPoints.h"

#include <algorithm>

#include "common/StringSplit.h"
#include "common/Utf8.h"
#include "selvane/quote/HistoryKLines.h"
#include "selvane/quote/HostItems.h"
#include "selvane/quote/PluginQuoteServer.h"

namespace {

std::vector<std::wstring> TimePointsOf(const HisKLPoints_Req& req) {
    std::vector<std::wstring> points;
    SplitString(Utf8ToWide(req.TimePoints.c_str()), L",", points);
    return points;
}

// The stocks looked at: with a limit, one stock more than the limit allows (the host's answer then says
// whether more follow); later stocks are ignored.
std::size_t StocksConsidered(const HisKLPoints_Req& req, std::size_t timePoints) {
    if (req.MaxKLNum <= 0) return req.StockArr.size();
    // With MaxKLNum 10 and 3 points, 3 stocks fit and up to 4 are asked for. CheckRequest refuses
    // a request without points, which would make this divide by zero.
    const std::size_t perStockLimit = static_cast<std::size_t>(req.MaxKLNum) / timePoints;
    if (perStockLimit == 0) return req.StockArr.size();
    return std::min(perStockLimit + 1, req.StockArr.size());
}

}  // namespace

QuoteError CPluginHisKLPoints::CheckRequest(const Req& req) {
    const std::size_t points = TimePointsOf(req).size();
    if (points == 0) return {400, errtext::kNoTimePoint};
    if (points > HisKLPointsTraits::kMaxTimePoints) return {400, errtext::kTooManyTimePoints};
    // A positive limit must leave room for at least one whole stock; 0 or less means no limit.
    if (req.MaxKLNum > 0 && static_cast<std::size_t>(req.MaxKLNum) < points)
        return {400, errtext::kMaxKLNumBelowTimePoints};
    return {};
}

// Looks the stocks up and asks the host.
int CPluginHisKLPoints::AskHost(const WaitingReq& waiting) {
    const Req& req = waiting.request;
    const std::vector<std::wstring> points = TimePointsOf(req);
    std::vector<INT64> ids;
    std::string notFound;
    for (std::size_t index = 0; index < StocksConsidered(req, points.size()); ++index) {
        const QuoteStockItem& stock = req.StockArr[index];
        const INT64 id = CStockIDCache::GetStockID(stock.StockCode.c_str(), stock.Market);
        if (id != 0) {
            ids.push_back(id);
        } else {
            // Unknown codes are gathered so that one 402 names them all; a single one stops the
            // host request.
            notFound += stock.StockCode + ",";
        }
    }
    if (!notFound.empty()) {
        ReplyReqError(waiting, 402, std::string(errtext::kStocksNotFound) + notFound);
        return 0;
    }
    // These pointers lead into points, which has to stay alive and unchanged through the call.
    std::vector<const wchar_t*> pointTexts;
    for (const std::wstring& point : points) pointTexts.push_back(point.c_str());
    int cookie = 0;
    const int result = Owner()->RequestHisKLPoints(
        &cookie, ids.empty() ? nullptr : ids.data(), static_cast<int>(ids.size()), pointTexts.data(),
        static_cast<int>(pointTexts.size()), req.KLType, req.RehabType, req.NoDataMode, req.MaxKLNum);
    // A cookie of 0 counts as failure even with result 0, since 0 is what this method returns for
    // a request it has already answered.
    if (result != 0 || cookie == 0) {
        ReplyReqError(waiting, 400, errtext::kRequestFailed);
        return 0;
    }
    return cookie;
}

// The stocks the host answered for in full or in part, in the order asked; "HasNext" when it answered for
// fewer than were asked.
CPluginHisKLPoints::Ret CPluginHisKLPoints::AnswerOf(const WaitingReq& waiting, const HostKLItem* items,
                                                     int count) {
    const Req& req = waiting.request;
    const std::vector<std::wstring> points = TimePointsOf(req);
    const std::size_t stocks = StocksConsidered(req, points.size());
    const std::size_t total = items == nullptr || count < 0 ? 0 : static_cast<std::size_t>(count);
    // Only whole groups count: with 3 points and 4 stocks asked, 10 items make 3 answered stocks,
    // so HasNext becomes 1.
    const std::size_t answered = std::min(stocks, total / points.size());
    Ret ret;
    ret.Cookie = req.Cookie;
    ret.RehabType = req.RehabType;
    ret.KLType = req.KLType;
    ret.MaxKLNum = req.MaxKLNum;
    ret.NoDataMode = req.NoDataMode;
    ret.StockArr = req.StockArr;
    ret.TimePoints = req.TimePoints;
    ret.NeedKLData = req.NeedKLData;
    ret.HasNext = answered < stocks ? 1 : 0;
    for (std::size_t s = 0; s < answered; ++s) {
        const QuoteStockItem& stock = req.StockArr[s];
        const INT64 id = CStockIDCache::GetStockID(stock.StockCode.c_str(), stock.Market);
        HisKLPoints_StockHistoryKLArrItem& klines = ret.StockHistoryKLArr.emplace_back();
        klines.Market = stock.Market;
        klines.StockCode = stock.StockCode;
        for (std::size_t j = 0; j < points.size() && s * points.size() + j < total; ++j) {
            // With 3 points, the second point of the third stock is item 2 * 3 + 1 = 7.
            const HostKLItem& host = items[s * points.size() + j];
            HisKLPoints_HistoryKLArrItem& item = klines.HistoryKLArr.emplace_back();
            FillKLineItem(item, host, HostDateTimeText(*QuoteData(), id, host.Time));
            item.TimePoint = points[j];
        }
    }
    return ret;
}

void CPluginHisKLPoints::SendAnswer(const WaitingReq& waiting, Ret& ret) {
    Codec codec(nullptr, &ret);
    // The codec has to know the wanted item fields before SendReply writes the body with it.
    codec.SetNeedKLData(ParseNeedKLData(waiting.request.NeedKLData));
    SendReply(waiting, ret, codec);
}
