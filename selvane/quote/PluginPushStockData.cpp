#include "selvane/quote/PluginPushStockData.h"

namespace {

constexpr int kLowestPushType = 1;
constexpr int kHighestPushType = 14;

}  // namespace

// Checked after the stock.
QuoteError CPluginPushStockData::CheckRequest(const Req& req) {
    if (req.StockPushType < kLowestPushType || req.StockPushType > kHighestPushType)
        return {404, errtext::kBadPushType};
    return {};
}

// Whatever the host makes of a registration, the request is answered as a success.
bool CPluginPushStockData::ReadForPass(const Key& key, const WaitingReq& waiting) {
    const Req& req = waiting.request;
    QuoteData()->SetStockPush(waiting.socket, waiting.stockId, req.StockPushType, req.UnPush != 0);
    AnswerFor(key);
    return true;
}

void CPluginPushStockData::ReplyReqData(const WaitingReq& waiting, const Answer&) {
    PushStockData_Ret ret;
    StampReply(ret, waiting.request);
    ret.StockPushType = waiting.request.StockPushType;
    SendReply(waiting, ret);
}
