/*
 * Lists the quote codecs whose request readers the fuzz target runs. Each row ties a text label to
 * a ReadRequestRoot instance for one codec and its request record, and QuoteRequestReaders exposes
 * the rows as a span. The fuzz target walks that span and passes the same parsed JSON root to each
 * reader in turn. Covering another quote codec takes its header and one more row; the loop needs
 * no change.
 */
#include "fuzz/quote_requests/RequestReaders.h"
#include "selvane/codecs/quote/ProtoBasicPrice.h"
#include "selvane/codecs/quote/ProtoBatchBasic.h"
#include "selvane/codecs/quote/ProtoBrokerQueue.h"
#include "selvane/codecs/quote/ProtoExRightInfo.h"
#include "selvane/codecs/quote/ProtoGearPrice.h"
#include "selvane/codecs/quote/ProtoGlobalState.h"
#include "selvane/codecs/quote/ProtoHisKLPoints.h"
#include "selvane/codecs/quote/ProtoHistoryKL.h"
#include "selvane/codecs/quote/ProtoKLData.h"
#include "selvane/codecs/quote/ProtoPlateSubIDs.h"
#include "selvane/codecs/quote/ProtoPlatesetIDs.h"
#include "selvane/codecs/quote/ProtoPushBatchBasic.h"
#include "selvane/codecs/quote/ProtoPushGearPrice.h"
#include "selvane/codecs/quote/ProtoPushHeartBeat.h"
#include "selvane/codecs/quote/ProtoPushKLData.h"
#include "selvane/codecs/quote/ProtoPushRTData.h"
#include "selvane/codecs/quote/ProtoPushStockData.h"
#include "selvane/codecs/quote/ProtoPushTickerPrice.h"
#include "selvane/codecs/quote/ProtoQueryStockSub.h"
#include "selvane/codecs/quote/ProtoRTData.h"
#include "selvane/codecs/quote/ProtoSnapshot.h"
#include "selvane/codecs/quote/ProtoStockList.h"
#include "selvane/codecs/quote/ProtoStockSub.h"
#include "selvane/codecs/quote/ProtoStockUnSub.h"
#include "selvane/codecs/quote/ProtoSuspend.h"
#include "selvane/codecs/quote/ProtoSwitchUser.h"
#include "selvane/codecs/quote/ProtoTickerPrice.h"
#include "selvane/codecs/quote/ProtoTradeDate.h"

namespace {

// The label does not select anything in the fuzz loop, which calls every row's reader whatever
// protocol number the input carries. A root meant for 1001 therefore also reaches the 1039 reader,
// so each reader must cope with missing and foreign members. The labels run in ascending order
// with gaps, for example from 1002 to 1005, so a row's position cannot be worked out from its
// number. The push codecs are listed as well, since they have request records too.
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
    // The span takes its length from the array, so new rows are picked up without a count to
    // maintain. It points at constants with static storage and stays valid for the whole run.
    return kQuoteReaders;
}
