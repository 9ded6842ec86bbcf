/*
 * Reads the host's subscription list as soon as a request is queued, fills the answer kept under
 * the request's key, and later stamps and sends a copy of that answer.
 */
#include "selvane/quote/PluginQueryStockSub.h"

#include "common/Utf8.h"

namespace {

// Given to the host in place of a socket to ask for the subscriptions of every connection.
constexpr SOCKET kAllConnections = 0;
constexpr int kUndescribedMarket = 1;  // what a subscription of a stock the host cannot describe shows

}  // namespace

CPluginQueryStockSub::Next CPluginQueryStockSub::OnQueued(const Key& key, WaitingReq& waiting, bool) {
    HostSubscribedItem* items = nullptr;
    int count = 0;
    QuoteData()->GetSubscribedList(&items, &count,
                                   waiting.request.QueryAllSocket != 0 ? kAllConnections : waiting.socket);
    Answer& answer = AnswerFor(key);
    answer.SubInfoArr.clear();
    // A null list gives an empty SubInfoArr, whatever the count says.
    for (int index = 0; items != nullptr && index < count; ++index) {
        int market = kUndescribedMarket;
        wchar_t code[HOST_CODE_UNITS] = {};
        wchar_t name[HOST_NAME_UNITS] = {};
        QuoteData()->GetStockInfo(items[index].StockID, &market, code, name, nullptr, nullptr, nullptr,
                                  nullptr);
        // Ends the code inside the buffer even if the host filled every unit of it.
        code[HOST_CODE_UNITS - 1] = L'\0';
        answer.SubInfoArr.push_back(
            {.StockSubType = items[index].StockSubType, .Market = market, .StockCode = code});
    }
    return Next::AnswerSoon;
}

void CPluginQueryStockSub::ReplyReqData(const WaitingReq& waiting, const Answer& answer) {
    QueryStockSub_Ret ret = answer;
    StampReply(ret, waiting.request);
    SendReply(waiting, ret);
}
