#include "selvane/quote/PluginPushGearPrice.h"

#include <utility>

#include "selvane/codecs/quote/ProtoPushGearPrice.h"
#include "selvane/quote/HostItems.h"

// Unlike the 1002 reply, no level is left out and the list is not cut.
void CPluginPushGearPrice::SendPushData(INT64 stockId, SOCKET socket) {
    if (!IsInitialised()) return;
    HostGearRecord gears[HOST_GEAR_COUNT] = {};
    if (!QuoteData()->GetGearPrice(stockId, gears, HOST_GEAR_COUNT)) return;
    PushGearPrice_Ret push;
    for (const HostGearRecord& gear : gears) push.GearArr.push_back(GearItemOf(gear));
    StockHeader header = HeaderOf(stockId);
    push.Market = header.market;
    push.StockCode = std::move(header.code);
    SendPush<CProtoPushGearPrice>(socket, kProtocol, push);
}
