/*
 * Sends a connection the intraday minutes that follow the last minute time kept for it and the
 * stock. When the host has no minutes ready, nothing is sent and the stock is queued for a
 * re-pull, which later asks the owner for the data through PullAgain. A reset for a market clears
 * the positions of its stocks.
 */
#include "selvane/quote/PluginPushRTData.h"

#include <utility>

#include "selvane/codecs/quote/ProtoPushRTData.h"
#include "selvane/quote/HostItems.h"
#include "selvane/quote/PluginQuoteServer.h"

void CPluginPushRTData::Init(CPluginQuoteServer* owner, IHostQuoteData* quoteData) {
    // While an owner is set a further call does nothing, so the re-pull windows are not created
    // twice.
    if (Owner() != nullptr) return;
    CQuotePushSender::Init(owner, quoteData);
    CreateRePullWindows();
}

// The host's array goes back to it after every read, a failed one too.
void CPluginPushRTData::SendPushData(INT64 stockId, SOCKET socket) {
    if (!IsInitialised()) return;
    if (QuoteData()->IsRTDataReady(stockId) == 0) {
        QueueRePull(stockId);
        return;
    }
    HostRTDataRecord* records = nullptr;
    int count = 0;
    if (QuoteData()->GetRTData(stockId, &records, &count)) {
        PushStockState& pushed = m_pushed.Lookup(socket, stockId);
        PushRTData_Ret& push = m_text.Record();
        // NewSince moves lastRTTime forward in place, so the next push to this connection goes on
        // from there.
        push.RTDataArr = NewSince<PushRTData_RTDataArrItem>(
            records, count, pushed.lastRTTime, kMaxMinutes,
            [&](const HostRTDataRecord& minute) { return RTDataItemOf(*QuoteData(), stockId, minute); });
        if (!push.RTDataArr.empty()) {
            StockHeader header = HeaderOf(stockId);
            push.Num = static_cast<std::int32_t>(push.RTDataArr.size());
            push.Market = header.market;
            push.StockCode = std::move(header.code);
            SendPush(socket, kProtocol, m_text);
        }
    }
    QuoteData()->FreeRTData(records);
}

void CPluginPushRTData::ResetMarketState(int market) {
    if (IsInitialised()) m_pushed.ResetMarketState(*QuoteData(), market);
}

// The pull's result and cookie are not used.
void CPluginPushRTData::PullAgain(const StockKey& stock, INT64) {
    int cookie = 0;
    Owner()->RequestRTData(&cookie, stock.code, stock.market);
}
