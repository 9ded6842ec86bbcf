#pragma once
// The quote service's protocol table: every number of 1001-1999 that a quote handler serves or a quote push
// sender writes, with its codec. Numbers of the range without a request row get the 404 reply.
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
#include "selvane/service/ProtocolTable.h"

// The push 1008 is the registration request of the pushes; 1035 is the broker-queue reply pushed.
using QuoteProtocols = ProtocolTable<ProtocolCodec<1001, ProtocolRole::Request, CProtoBasicPrice>,
                                     ProtocolCodec<1002, ProtocolRole::Request, CProtoGearPrice>,
                                     ProtocolCodec<1005, ProtocolRole::Request, CProtoStockSub>,
                                     ProtocolCodec<1006, ProtocolRole::Request, CProtoStockUnSub>,
                                     ProtocolCodec<1007, ProtocolRole::Request, CProtoQueryStockSub>,
                                     ProtocolCodec<1008, ProtocolRole::Request, CProtoPushStockData>,
                                     ProtocolCodec<1010, ProtocolRole::Request, CProtoRTData>,
                                     ProtocolCodec<1011, ProtocolRole::Request, CProtoKLData>,
                                     ProtocolCodec<1012, ProtocolRole::Request, CProtoTickerPrice>,
                                     ProtocolCodec<1013, ProtocolRole::Request, CProtoTradeDate>,
                                     ProtocolCodec<1014, ProtocolRole::Request, CProtoStockList>,
                                     ProtocolCodec<1015, ProtocolRole::Request, CProtoSnapshot>,
                                     ProtocolCodec<1023, ProtocolRole::Request, CProtoBatchBasic>,
                                     ProtocolCodec<1024, ProtocolRole::Request, CProtoHistoryKL>,
                                     ProtocolCodec<1025, ProtocolRole::Request, CProtoExRightInfo>,
                                     ProtocolCodec<1026, ProtocolRole::Request, CProtoPlatesetIDs>,
                                     ProtocolCodec<1027, ProtocolRole::Request, CProtoPlateSubIDs>,
                                     ProtocolCodec<1028, ProtocolRole::Request, CProtoBrokerQueue>,
                                     ProtocolCodec<1029, ProtocolRole::Request, CProtoGlobalState>,
                                     ProtocolCodec<1030, ProtocolRole::Push, CProtoPushBatchBasic>,
                                     ProtocolCodec<1031, ProtocolRole::Push, CProtoPushGearPrice>,
                                     ProtocolCodec<1032, ProtocolRole::Push, CProtoPushKLData>,
                                     ProtocolCodec<1033, ProtocolRole::Push, CProtoPushTickerPrice>,
                                     ProtocolCodec<1034, ProtocolRole::Push, CProtoPushRTData>,
                                     ProtocolCodec<1035, ProtocolRole::Push, CProtoBrokerQueue>,
                                     ProtocolCodec<1036, ProtocolRole::Push, CProtoPushHeartBeat>,
                                     ProtocolCodec<1037, ProtocolRole::Request, CProtoSwitchUser>,
                                     ProtocolCodec<1038, ProtocolRole::Request, CProtoHisKLPoints>,
                                     ProtocolCodec<1039, ProtocolRole::Request, CProtoSuspend>>;

// The row of a quote number: QuoteProtocol<1001>::Codec, ::Req, ::Ret, ::ReadRequest.
template <int kProtocol>
using QuoteProtocol = QuoteProtocols::Row<kProtocol>;
