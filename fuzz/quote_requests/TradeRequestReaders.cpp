/*
 * Collects the trade codecs' request readers in one constant table and hands it out as a span.
 * Each row pairs a protocol number, kept as text, with a ReadRequestRoot instantiation, so a
 * caller can go through the rows without knowing a codec or record type. Calling a row's read
 * builds the record, lets the codec fill it from the parsed root and serialises the echo if the
 * codec makes one. The push rows take the bare ProtoHead as their record, while the others name a
 * request type of their own. Nothing is kept between calls, so rows can run in any order on the
 * same root.
 */
#include "fuzz/quote_requests/RequestReaders.h"
#include "selvane/codecs/trade/ProtoChangeOrder.h"
#include "selvane/codecs/trade/ProtoPlaceOrder.h"
#include "selvane/codecs/trade/ProtoPushHKDeal.h"
#include "selvane/codecs/trade/ProtoPushHKOrder.h"
#include "selvane/codecs/trade/ProtoPushUSDeal.h"
#include "selvane/codecs/trade/ProtoPushUSOrder.h"
#include "selvane/codecs/trade/ProtoQueryHKAccInfo.h"
#include "selvane/codecs/trade/ProtoQueryHKDeal.h"
#include "selvane/codecs/trade/ProtoQueryHKHisDeal.h"
#include "selvane/codecs/trade/ProtoQueryHKHisOrder.h"
#include "selvane/codecs/trade/ProtoQueryHKOrder.h"
#include "selvane/codecs/trade/ProtoQueryHKPosition.h"
#include "selvane/codecs/trade/ProtoQueryUSAccInfo.h"
#include "selvane/codecs/trade/ProtoQueryUSDeal.h"
#include "selvane/codecs/trade/ProtoQueryUSHisDeal.h"
#include "selvane/codecs/trade/ProtoQueryUSHisOrder.h"
#include "selvane/codecs/trade/ProtoQueryUSOrder.h"
#include "selvane/codecs/trade/ProtoQueryUSPosition.h"
#include "selvane/codecs/trade/ProtoSetOrderStatus.h"
#include "selvane/codecs/trade/ProtoSubHKOrderDeal.h"
#include "selvane/codecs/trade/ProtoSubUSOrderDeal.h"
#include "selvane/codecs/trade/ProtoUnlockTrade.h"

namespace {

// The HK and US protocols of an order message share one codec class.
constexpr RequestReaderEntry kTradeReaders[] = {
    {"6003", ReadRequestRoot<CProtoPlaceOrder, PlaceOrder_Req>},
    {"6004", ReadRequestRoot<CProtoSetOrderStatus, SetOrderStatus_Req>},
    {"6005", ReadRequestRoot<CProtoChangeOrder, ChangeOrder_Req>},
    {"6006", ReadRequestRoot<CProtoUnlockTrade, UnlockTrade_Req>},
    {"6007", ReadRequestRoot<CProtoQueryHKAccInfo, QueryHKAccInfo_Req>},
    {"6008", ReadRequestRoot<CProtoQueryHKOrder, QueryHKOrder_Req>},
    {"6009", ReadRequestRoot<CProtoQueryHKPosition, QueryHKPosition_Req>},
    {"6010", ReadRequestRoot<CProtoQueryHKDeal, QueryHKDeal_Req>},
    {"6011", ReadRequestRoot<CProtoQueryHKHisOrder, QueryHKHisOrder_Req>},
    {"6012", ReadRequestRoot<CProtoQueryHKHisDeal, QueryHKHisDeal_Req>},
    {"6100", ReadRequestRoot<CProtoSubHKOrderDeal, SubHKOrderDeal_Req>},
    {"6200", ReadRequestRoot<CProtoPushHKOrder, ProtoHead>},
    {"6201", ReadRequestRoot<CProtoPushHKDeal, ProtoHead>},
    {"7007", ReadRequestRoot<CProtoQueryUSAccInfo, QueryUSAccInfo_Req>},
    {"7008", ReadRequestRoot<CProtoQueryUSOrder, QueryUSOrder_Req>},
    {"7009", ReadRequestRoot<CProtoQueryUSPosition, QueryUSPosition_Req>},
    {"7010", ReadRequestRoot<CProtoQueryUSDeal, QueryUSDeal_Req>},
    {"7011", ReadRequestRoot<CProtoQueryUSHisOrder, QueryUSHisOrder_Req>},
    {"7012", ReadRequestRoot<CProtoQueryUSHisDeal, QueryUSHisDeal_Req>},
    {"7100", ReadRequestRoot<CProtoSubUSOrderDeal, SubUSOrderDeal_Req>},
    {"7200", ReadRequestRoot<CProtoPushUSOrder, ProtoHead>},
    {"7201", ReadRequestRoot<CProtoPushUSDeal, ProtoHead>},
};

}  // namespace

// The span points into kTradeReaders, which has static storage, so it stays valid for the whole
// run and the caller owns nothing. Its length comes from the array type, so a new row in the table
// reaches callers with no count to update.
std::span<const RequestReaderEntry> TradeRequestReaders() {
    return kTradeReaders;
}
