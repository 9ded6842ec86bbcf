/*
 * Sends a connection the ticks of a stock that follow the highest sequence already pushed to it.
 * That sequence is kept per connection and stock, advances with each push and is reset for a
 * market's stocks by ResetMarketState.
 */
#include "selvane/quote/PluginPushTickerPrice.h"

#include <algorithm>
#include <utility>

#include "selvane/codecs/quote/ProtoPushTickerPrice.h"
#include "selvane/quote/HostItems.h"

namespace {

constexpr INT64 kNoNextSequence = -1;

}  // namespace

// The host is asked for the ticks after the highest sequence pushed to the connection; a failed read
// leaves that sequence as it was.
void CPluginPushTickerPrice::SendPushData(INT64 stockId, SOCKET socket) {
    if (!IsInitialised()) return;
    PushStockState& pushed = m_pushed.Lookup(socket, stockId);
    // The buffer still holds the ticks of the push before, so every entry is zeroed again.
    m_buffer.assign(kMaxTicks, HostTickerRecord{});
    const int count =
        QuoteData()->GetTickerList(stockId, m_buffer.data(), kMaxTicks, pushed.lastTickSequence);
    if (count <= 0) return;
    StockHeader header = HeaderOf(stockId);
    PushTickerPrice_Ret& push = m_text.Record();
    // The buffer has 200 entries, so a count of 250 is cut to 200 before anything is read.
    const int taken = std::min(count, kMaxTicks);
    push.TickerArr.resize(static_cast<std::size_t>(taken));
    // Taking the maximum makes the host's order irrelevant: from 5, the sequences 7, 9, 8 leave 9.
    INT64 highest = pushed.lastTickSequence;
    for (int index = 0; index < taken; ++index) {
        const HostTickerRecord& tick = m_buffer[static_cast<std::size_t>(index)];
        SetTickerItem(push.TickerArr[static_cast<std::size_t>(index)], tick, header.market);
        highest = std::max(highest, tick.Sequence);
    }
    pushed.lastTickSequence = highest;
    push.Market = header.market;
    push.StockCode = std::move(header.code);
    push.NextSequence = kNoNextSequence;
    SendPush(socket, kProtocol, m_text);
}

void CPluginPushTickerPrice::ResetMarketState(int market) {
    if (IsInitialised()) m_pushed.ResetMarketState(*QuoteData(), market);
}
