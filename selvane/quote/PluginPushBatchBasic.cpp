/*
 * Turns the host's current basic price record of one stock into a push with one item and sends it
 * to the given connection; without a record nothing is sent.
 */
#include "selvane/quote/PluginPushBatchBasic.h"

#include <utility>

#include "selvane/codecs/quote/ProtoPushBatchBasic.h"
#include "selvane/quote/HostItems.h"

// Unlike the 1023 reply, "Suspension" is the host's trading state as it is.
void CPluginPushBatchBasic::SendPushData(INT64 stockId, SOCKET socket) {
    if (!IsInitialised() || stockId == 0) return;
    HostBatchBasicRecord record{};
    if (!QuoteData()->GetBatchBasic(stockId, &record)) return;
    PushBatchBasic_SubSnapshotArrItem item = BatchBasicItemOf(*QuoteData(), stockId, record);
    StockHeader header = HeaderOf(stockId);
    item.Market = header.market;
    item.StockCode = std::move(header.code);
    PushBatchBasic_Ret& push = m_text.Record();
    // The record belongs to the member m_text, so the array is set to exactly one item instead of
    // being appended to.
    push.SubSnapshotArr.resize(1);
    push.SubSnapshotArr.front() = std::move(item);
    SendPush(socket, kProtocol, m_text);
}
