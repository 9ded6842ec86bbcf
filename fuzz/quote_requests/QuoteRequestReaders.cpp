#include "fuzz/quote_requests/RequestReaders.h"
#include "selvane/codecs/ProtoBasicPrice.h"
#include "selvane/codecs/ProtoBatchBasic.h"
#include "selvane/codecs/ProtoBrokerQueue.h"
#include "selvane/codecs/ProtoExRightInfo.h"
#include "selvane/codecs/ProtoGearPrice.h"
#include "selvane/codecs/ProtoGlobalState.h"
#include "selvane/codecs/ProtoHisKLPoints.h"
#include "selvane/codecs/ProtoHistoryKL.h"
#include "selvane/codecs/ProtoKLData.h"
#include "selvane/codecs/ProtoPlateSubIDs.h"
#include "selvane/codecs/ProtoPlatesetIDs.h"
#include "selvane/codecs/ProtoPushBatchBasic.h"
#include "selvane/codecs/ProtoPushGearPrice.h"
#include "selvane/codecs/ProtoPushHeartBeat.h"
#include "selvane/codecs/ProtoPushKLData.h"
#include "selvane/codecs/ProtoPushRTData.h"
#include "selvane/codecs/ProtoPushStockData.h"
#include "selvane/codecs/ProtoPushTickerPrice.h"
#include "selvane/codecs/ProtoQueryStockSub.h"
#include "selvane/codecs/ProtoRTData.h"
#include "selvane/codecs/ProtoSnapshot.h"
#include "selvane/codecs/ProtoStockList.h"
#include "selvane/codecs/ProtoStockSub.h"
#include "selvane/codecs/ProtoStockUnSub.h"
#include "selvane/codecs/ProtoSuspend.h"
#include "selvane/codecs/ProtoSwitchUser.h"
#include "selvane/codecs/ProtoTickerPrice.h"
#include "selvane/codecs/ProtoTradeDate.h"

namespace {

constexpr RequestReaderEntry kQuoteReaders[] = {
    {"1001", ReadRequestRoot<CProtoBasicPrice, BasicPrice_Req>},
    {"1002", ReadRequestRoot<CProtoGearPrice, GearPrice_Req>},
    {"1005", ReadRequestRoot<CProtoStockSub, StockSub_Req>},
    {"1006", ReadRequestRoot<CProtoStockUnSub, StockUnSub_Req>},
    {"1007", ReadRequestRoot<CProtoQueryStockSub, QueryStockSub_Req>},
    {"1008", ReadRequestRoot<CProtoPushStockData, PushStockData_Req>},
    {"1010", ReadRequestRoot<CProtoRTData, RTData_Req>},
    {"1011", ReadRequestRoot<CProtoKLData, KLData_Req>},
    {"1012", ReadRequestRoot<CProtoTickerPrice, TickerPrice_Req>},
    {"1013", ReadRequestRoot<CProtoTradeDate, TradeDate_Req>},
    {"1014", ReadRequestRoot<CProtoStockList, StockList_Req>},
    {"1015", ReadRequestRoot<CProtoSnapshot, Snapshot_Req>},
    {"1023", ReadRequestRoot<CProtoBatchBasic, BatchBasic_Req>},
    {"1024", ReadRequestRoot<CProtoHistoryKL, HistoryKL_Req>},
    {"1025", ReadRequestRoot<CProtoExRightInfo, ExRightInfo_Req>},
    {"1026", ReadRequestRoot<CProtoPlatesetIDs, PlatesetIDs_Req>},
    {"1027", ReadRequestRoot<CProtoPlateSubIDs, PlateSubIDs_Req>},
    {"1028", ReadRequestRoot<CProtoBrokerQueue, BrokerQueue_Req>},
    {"1029", ReadRequestRoot<CProtoGlobalState, GlobalState_Req>},
    {"1030", ReadRequestRoot<CProtoPushBatchBasic, PushBatchBasic_Req>},
    {"1031", ReadRequestRoot<CProtoPushGearPrice, PushGearPrice_Req>},
    {"1032", ReadRequestRoot<CProtoPushKLData, PushKLData_Req>},
    {"1033", ReadRequestRoot<CProtoPushTickerPrice, PushTickerPrice_Req>},
    {"1034", ReadRequestRoot<CProtoPushRTData, PushRTData_Req>},
    {"1036", ReadRequestRoot<CProtoPushHeartBeat, PushHeartBeat_Req>},
    {"1037", ReadRequestRoot<CProtoSwitchUser, SwitchUser_Req>},
    {"1038", ReadRequestRoot<CProtoHisKLPoints, HisKLPoints_Req>},
    {"1039", ReadRequestRoot<CProtoSuspend, Suspend_Req>},
};

}  // namespace

std::span<const RequestReaderEntry> QuoteRequestReaders() {
    return kQuoteReaders;
}
