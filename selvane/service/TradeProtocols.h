#pragma once
// The trade service's protocol table: the HK numbers (6003-6999) and the US numbers (7003-7999) that a
// trade handler serves or a trade push sender writes, with their codecs. The HK and US numbers of a message
// share one codec class; one unlock (6006) serves both markets, so there is no 7006. Numbers of either
// range without a request row get the 404 reply.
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
#include "selvane/service/ProtocolTable.h"

using TradeProtocols = ProtocolTable<ProtocolCodec<6003, ProtocolRole::Request, CProtoPlaceOrder>,
                                     ProtocolCodec<6004, ProtocolRole::Request, CProtoSetOrderStatus>,
                                     ProtocolCodec<6005, ProtocolRole::Request, CProtoChangeOrder>,
                                     ProtocolCodec<6006, ProtocolRole::Request, CProtoUnlockTrade>,
                                     ProtocolCodec<6007, ProtocolRole::Request, CProtoQueryHKAccInfo>,
                                     ProtocolCodec<6008, ProtocolRole::Request, CProtoQueryHKOrder>,
                                     ProtocolCodec<6009, ProtocolRole::Request, CProtoQueryHKPosition>,
                                     ProtocolCodec<6010, ProtocolRole::Request, CProtoQueryHKDeal>,
                                     ProtocolCodec<6011, ProtocolRole::Request, CProtoQueryHKHisOrder>,
                                     ProtocolCodec<6012, ProtocolRole::Request, CProtoQueryHKHisDeal>,
                                     ProtocolCodec<6100, ProtocolRole::Request, CProtoSubHKOrderDeal>,
                                     ProtocolCodec<6200, ProtocolRole::Push, CProtoPushHKOrder>,
                                     ProtocolCodec<6201, ProtocolRole::Push, CProtoPushHKDeal>,
                                     ProtocolCodec<7003, ProtocolRole::Request, CProtoPlaceOrder>,
                                     ProtocolCodec<7004, ProtocolRole::Request, CProtoSetOrderStatus>,
                                     ProtocolCodec<7005, ProtocolRole::Request, CProtoChangeOrder>,
                                     ProtocolCodec<7007, ProtocolRole::Request, CProtoQueryUSAccInfo>,
                                     ProtocolCodec<7008, ProtocolRole::Request, CProtoQueryUSOrder>,
                                     ProtocolCodec<7009, ProtocolRole::Request, CProtoQueryUSPosition>,
                                     ProtocolCodec<7010, ProtocolRole::Request, CProtoQueryUSDeal>,
                                     ProtocolCodec<7011, ProtocolRole::Request, CProtoQueryUSHisOrder>,
                                     ProtocolCodec<7012, ProtocolRole::Request, CProtoQueryUSHisDeal>,
                                     ProtocolCodec<7100, ProtocolRole::Request, CProtoSubUSOrderDeal>,
                                     ProtocolCodec<7200, ProtocolRole::Push, CProtoPushUSOrder>,
                                     ProtocolCodec<7201, ProtocolRole::Push, CProtoPushUSDeal>>;

// The row of a trade number: TradeProtocol<6003>::Codec, ::Req, ::Ret, ::ReadRequest.
template <int kProtocol>
using TradeProtocol = TradeProtocols::Row<kProtocol>;
