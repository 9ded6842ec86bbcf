/*
 * Reads the order-book levels of one stock from the host and sends them as one push to the given
 * connection; a failed read sends nothing.
 */
#include "selvane/quote/PluginPushGearPrice.h"

#include <utility>

#include "selvane/codecs/quote/ProtoPushGearPrice.h"
#include "selvane/quote/HostItems.h"

// Unlike the 1002 reply, no level is left out and the list is not cut.
void CPluginPushGearPrice::SendPushData(INT64 stockId, SOCKET socket) {
    if (!IsInitialised()) return;
    HostGearRecord gears[HOST_GEAR_COUNT] = {};
    if (!QuoteData()->GetGearPrice(stockId, gears, HOST_GEAR_COUNT)) return;
    PushGearPrice_Ret& push = m_text.Record();
    // The push has HOST_GEAR_COUNT entries whatever the host filled in; a level it left alone goes
    // out from its zeroed record.
    push.GearArr.resize(HOST_GEAR_COUNT);
    for (int level = 0; level < HOST_GEAR_COUNT; ++level)
        push.GearArr[static_cast<std::size_t>(level)] = GearItemOf(gears[level]);
    StockHeader header = HeaderOf(stockId);
    push.Market = header.market;
    push.StockCode = std::move(header.code);
    SendPush(socket, kProtocol, m_text);
}
