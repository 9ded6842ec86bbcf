#include "selvane/quote/PluginBrokerQueue.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "selvane/quote/HostItems.h"

namespace {

constexpr int kUndescribedMarket = 1;

// The host's name field need not end inside its 32 bytes.
std::string BrokerName(const HostBrokerItem& item) {
    return std::string(item.BrokerName, strnlen(item.BrokerName, sizeof item.BrokerName));
}

}  // namespace

// A stock without a broker-queue subscription is answered alone, with 401.
bool CPluginBrokerQueue::PrepareRequest(WaitingReq& waiting) {
    if (QuoteData()->IsStockSubscribed(waiting.stockId, BrokerQueueTraits::kStockSubType)) return true;
    ReplyReqError(waiting, 401, errtext::kStockNotSubscribed);
    return false;
}

CPluginBrokerQueue::Next CPluginBrokerQueue::OnQueued(const Key&, WaitingReq& waiting, bool) {
    int count = 0;
    return QuoteData()->GetBrokerQueue(waiting.stockId, nullptr, &count) ? Next::AnswerSoon : Next::Wait;
}

// Answered whatever the host could give.
bool CPluginBrokerQueue::ReadForPass(const Key& key, const WaitingReq& waiting) {
    GetBrokerData(waiting.stockId, AnswerFor(key));
    return true;
}

// An update of a waiting stock answers every waiting request.
void CPluginBrokerQueue::OnQuoteDataUpdate(CPluginQuoteServer*, INT64 stockId) {
    if (stockId == 0 || !IsInitialised() ||
        !QuoteData()->IsStockSubscribed(stockId, BrokerQueueTraits::kStockSubType))
        return;
    if (AnyWaiting([stockId](const WaitingReq& waiting) { return waiting.stockId == stockId; }))
        ReplyAllReadyReq();
}

// Nothing is sent when the host cannot describe the stock or has no queue for it.
void CPluginBrokerQueue::SendPushData(INT64 stockId, SOCKET socket) {
    if (!IsInitialised()) return;
    Ret push;
    if (!GetBrokerData(stockId, push)) return;
    push.Version = 1;
    push.Protocol = BrokerQueueTraits::kPushProtocol;
    SendQuoteReply<Codec>(Owner(), socket, push);
}

// Market and StockCode stay filled when only the queue cannot be read. The second read gets a zeroed buffer
// and is read no further than both the buffer and its own count.
bool CPluginBrokerQueue::GetBrokerData(INT64 stockId, BrokerQueue_Ret& body) {
    const HostStock stock = DescribeStock(*QuoteData(), stockId, kUndescribedMarket);
    if (!stock.described) return false;
    body.Market = stock.market;
    body.StockCode = stock.code;
    body.BrokerAskArr.clear();
    body.BrokerBidArr.clear();
    int count = 0;
    if (!QuoteData()->GetBrokerQueue(stockId, nullptr, &count)) return false;
    std::vector<HostBrokerItem> items(static_cast<std::size_t>(std::max(count, 0)), HostBrokerItem{});
    if (!items.empty()) {
        int returned = count;
        QuoteData()->GetBrokerQueue(stockId, items.data(), &returned);
        items.resize(std::min(items.size(), static_cast<std::size_t>(std::max(returned, 0))));
    }
    for (const HostBrokerItem& item : items) {
        auto& side = item.Side != 0 ? body.BrokerAskArr : body.BrokerBidArr;
        side.push_back(
            {.BrokerID = item.BrokerID, .BrokerName = BrokerName(item), .BrokerPos = item.BrokerPos});
    }
    return true;
}
