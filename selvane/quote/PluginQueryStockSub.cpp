#include "selvane/quote/PluginQueryStockSub.h"

#include "common/Utf8.h"

namespace {

constexpr SOCKET kAllConnections = 0;
constexpr int kUndescribedMarket = 1;  // what a subscription of a stock the host cannot describe shows

}  // namespace

CPluginQueryStockSub::Key CPluginQueryStockSub::KeyOf(const Pending&) {
    return ++m_lastKey;
}

CPluginQueryStockSub::Next CPluginQueryStockSub::OnQueued(const Key& key, Pending& pending, bool) {
    HostSubscribedItem* items = nullptr;
    int count = 0;
    QuoteData()->GetSubscribedList(&items, &count,
                                   pending.request.QueryAllSocket != 0 ? kAllConnections : pending.socket);
    Cached& cached = CacheOf(key);
    cached.SubInfoArr.clear();
    for (int index = 0; items != nullptr && index < count; ++index) {
        int market = kUndescribedMarket;
        wchar_t code[HOST_CODE_UNITS] = {};
        wchar_t name[HOST_NAME_UNITS] = {};
        QuoteData()->GetStockInfo(items[index].StockID, &market, code, name, nullptr, nullptr, nullptr,
                                  nullptr);
        code[HOST_CODE_UNITS - 1] = L'\0';
        cached.SubInfoArr.push_back(
            {.StockSubType = items[index].StockSubType, .Market = market, .StockCode = code});
    }
    return Next::AnswerSoon;
}

void CPluginQueryStockSub::ReplyReqData(const Pending& pending, const Cached& cached) {
    QueryStockSub_Ret ret = cached;
    StampReply(ret, pending.request);
    SendReply(pending, ret);
}
