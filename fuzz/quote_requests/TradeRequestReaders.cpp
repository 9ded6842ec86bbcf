#include "fuzz/quote_requests/RequestReaders.h"
#include "selvane/codecs/ProtoChangeOrder.h"
#include "selvane/codecs/ProtoPlaceOrder.h"
#include "selvane/codecs/ProtoPushHKDeal.h"
#include "selvane/codecs/ProtoPushHKOrder.h"
#include "selvane/codecs/ProtoPushUSDeal.h"
#include "selvane/codecs/ProtoPushUSOrder.h"
#include "selvane/codecs/ProtoQueryHKAccInfo.h"
#include "selvane/codecs/ProtoQueryHKDeal.h"
#include "selvane/codecs/ProtoQueryHKHisDeal.h"
#include "selvane/codecs/ProtoQueryHKHisOrder.h"
#include "selvane/codecs/ProtoQueryHKOrder.h"
#include "selvane/codecs/ProtoQueryHKPosition.h"
#include "selvane/codecs/ProtoQueryUSAccInfo.h"
#include "selvane/codecs/ProtoQueryUSDeal.h"
#include "selvane/codecs/ProtoQueryUSHisDeal.h"
#include "selvane/codecs/ProtoQueryUSHisOrder.h"
#include "selvane/codecs/ProtoQueryUSOrder.h"
#include "selvane/codecs/ProtoQueryUSPosition.h"
#include "selvane/codecs/ProtoSetOrderStatus.h"
#include "selvane/codecs/ProtoSubHKOrderDeal.h"
#include "selvane/codecs/ProtoSubUSOrderDeal.h"
#include "selvane/codecs/ProtoUnlockTrade.h"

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

std::span<const RequestReaderEntry> TradeRequestReaders() {
    return kTradeReaders;
}
