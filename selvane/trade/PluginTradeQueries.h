#pragma once
// The account, position, order, deal and history queries of both markets (6007-6012, 7007-7012), on the one
// trade-handler shape: each request goes to the host, which answers later through the trade server with
// its records; those become reply items with the prices and ratios scaled, filtered by what the request
// asked for, in the host's order. The HK and US queries of one kind are one template over the market.
// Window thread.
#include <json/value.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

#include "common/Utf8.h"
#include "platform/WinTypes.h"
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
#include "selvane/hostapi/HostTradeRecords.h"
#include "selvane/hostapi/IHostQuoteData.h"
#include "selvane/trade/TradeMarket.h"
#include "selvane/trade/TradeQueryFilters.h"
#include "selvane/trade/TradeRecordFill.h"
#include "selvane/trade/TradeReqHandler.h"

// What every query does with a request: accepted by the shape, queued before the host call (the host
// writes its cookie into the queued record), refused with the host's request-result code or 400
// "发送失败", timed out with 502. Its errors carry the request's EnvType and Cookie.
template <class Derived, class Market, class Row>
class CTradeQueryBase : public CTradeReqHandler<Derived, Market, Row> {
    using Base = CTradeReqHandler<Derived, Market, Row>;
    friend Base;

public:
    using typename Base::PendingReqInfo;
    using Req = typename Row::Req;
    using Ret = typename Base::Ret;

    void SetTradeReqData(int protocol, const Json::Value& request, SOCKET socket) {
        std::unique_ptr<PendingReqInfo> accepted = this->AcceptRequest(protocol, request, socket);
        if (accepted == nullptr) return;
        PendingReqInfo* record = this->Queue(std::move(accepted));
        int err = 0;
        const auto asked = this->AskHostFor(*record, [&] { return this->Self().AskHost(*record, err); });
        if (asked == Base::HostAsk::Refused) {
            this->ReplyRefused(*record, err);
            this->Drop(record);
        }
    }

protected:
    static constexpr TradeHooks kHooks{TradeHook::FillErrorBody, TradeHook::FillRecordBody};

    // An error found before a record exists (the unlock) shows only the Cookie.
    void FillErrorBody(const Req& req, Ret& ret) const { ret.Cookie = req.Cookie; }
    void FillRecordBody(const PendingReqInfo& record, Ret& ret) const {
        ret.EnvType = record.req.EnvType;
        ret.Cookie = record.req.Cookie;
    }
    // The start of the reply to a host answer for the environment the host named.
    static Ret AnswerReply(const PendingReqInfo& record, int hostEnv) {
        Ret ret = Base::ReplyTo(record.req);
        ret.EnvType = Market::AnswerEnv(hostEnv);
        ret.Cookie = record.req.Cookie;
        return ret;
    }
};

// The account query: the host's ten figures, also beside an error code of the host.
template <class Market, class Row>
class CPluginQueryAccInfo : public CTradeQueryBase<CPluginQueryAccInfo<Market, Row>, Market, Row> {
    using Base = CTradeQueryBase<CPluginQueryAccInfo, Market, Row>;
    friend Base;

public:
    using typename Base::PendingReqInfo;

    // A missing record reads as zero figures.
    void OnQueryResult(int env, int cookie, const HostAccInfoRecord* info, int err) {
        const PendingReqInfo* record = this->FindAnswered(cookie);
        if (record == nullptr) return;
        typename Base::Ret ret = Base::AnswerReply(*record, env);
        if (err != 0) Base::SetError(ret, err, errtext::kAccountInfoFailed);
        const HostAccInfoRecord figures = info != nullptr ? *info : HostAccInfoRecord{};
        ret.Power = figures.Power;
        ret.ZCJZ = figures.ZCJZ;
        ret.ZQSZ = figures.ZQSZ;
        ret.XJJY = figures.XJJY;
        ret.KQXJ = figures.KQXJ;
        ret.DJZJ = figures.DJZJ;
        ret.ZSJE = figures.ZSJE;
        ret.ZGJDE = figures.ZGJDE;
        ret.YYJDE = figures.YYJDE;
        ret.GPBZJ = figures.GPBZJ;
        this->Finish(record, ret);
    }

private:
    bool AskHost(PendingReqInfo& record, int&) {
        return Market::QueryAccInfo(this->m_pTrade, record.req.EnvType, &record.hostCookie);
    }
};

// The kinds of list query: what each asks the host, which host record it lists, how a record becomes an
// item and which filter the request gives.
namespace tradequery {

// No test: every record is listed.
struct ListAll {
    template <class Item>
    bool Accepts(const Item&) const {
        return true;
    }
};

struct PositionQuery {
    using HostRecord = HostPositionRecord;
    static constexpr bool kReadsStockTypes = true;
    template <class Market>
    static constexpr std::int32_t kTimeoutMs = Market::kPositionTimeoutMs;

    struct Filter {
        PLRatioRange range;
        std::set<std::int32_t> types;
        std::set<std::wstring> codes;
        StockTypeSource source;
        bool Accepts(const QueryHKPosition_HKPositionArrItem& item) const {
            return MatchPositionFilter(item, range, types, codes, source);
        }
    };
    template <class Req>
    static Filter FilterOf(const Req& req, const StockTypeSource& source) {
        return {ParsePLRatioRange(req.PLRatioMin, req.PLRatioMax), ParseIntList(req.StockType),
                ParseCodeList(req.StockCode), source};
    }
    template <class Market, class Req>
    static bool Ask(typename Market::Trade* trade, const Req& req, int* cookie, int&) {
        return Market::QueryPositionList(trade, req.EnvType, cookie);
    }
    template <class Item>
    static void Fill(const HostRecord& record, Item& item) {
        FillPositionItem(record, item);
    }
};

// The time texts reach the host unchecked; their form is the host's.
struct OrderQuery {
    using HostRecord = HostOrderRecord;
    static constexpr bool kReadsStockTypes = false;
    template <class Market>
    static constexpr std::int32_t kTimeoutMs = 8000;

    struct Filter {
        INT64 orderId = 0;
        std::set<std::int32_t> statuses;
        std::set<std::wstring> codes;
        bool Accepts(const QueryHKOrder_HKOrderArrItem& item) const {
            return MatchOrderFilter(item, orderId, statuses, codes);
        }
    };
    template <class Req>
    static Filter FilterOf(const Req& req, const StockTypeSource&) {
        return {req.OrderID, ParseIntList(req.StatusFilterStr), ParseCodeList(req.StockCode)};
    }
    template <class Market, class Req>
    static bool Ask(typename Market::Trade* trade, const Req& req, int* cookie, int&) {
        const std::wstring start = Utf8ToWide(req.start_time.c_str());
        const std::wstring end = Utf8ToWide(req.end_time.c_str());
        return Market::QueryOrderList(trade, req.EnvType, cookie, start.c_str(), end.c_str());
    }
    template <class Item>
    static void Fill(const HostRecord& record, Item& item) {
        FillOrderItem(record, item);
    }
};

struct DealQuery {
    using HostRecord = HostDealRecord;
    static constexpr bool kReadsStockTypes = false;
    template <class Market>
    static constexpr std::int32_t kTimeoutMs = 8000;

    using Filter = ListAll;
    template <class Req>
    static Filter FilterOf(const Req&, const StockTypeSource&) {
        return {};
    }
    template <class Market, class Req>
    static bool Ask(typename Market::Trade* trade, const Req& req, int* cookie, int&) {
        return Market::QueryDealList(trade, req.EnvType, cookie);
    }
    template <class Item>
    static void Fill(const HostRecord& record, Item& item) {
        FillDealItem(record, item);
    }
};

// The date texts reach the host unchecked; a refusal may carry the host's request-result code.
struct HisOrderQuery {
    using HostRecord = HostOrderRecord;
    static constexpr bool kReadsStockTypes = false;
    template <class Market>
    static constexpr std::int32_t kTimeoutMs = 8000;

    struct Filter {
        std::set<std::int32_t> statuses;
        std::set<std::wstring> codes;
        bool Accepts(const QueryUSHisOrder_USOrderArrItem& item) const {
            return MatchHisOrderFilter(item, statuses, codes);
        }
    };
    template <class Req>
    static Filter FilterOf(const Req& req, const StockTypeSource&) {
        return {ParseIntList(req.StatusFilterStr), ParseCodeList(req.StockCode)};
    }
    template <class Market, class Req>
    static bool Ask(typename Market::Trade* trade, const Req& req, int* cookie, int& err) {
        const std::wstring start = Utf8ToWide(req.start_date.c_str());
        const std::wstring end = Utf8ToWide(req.end_date.c_str());
        return Market::QueryHisOrderList(trade, req.EnvType, cookie, start.c_str(), end.c_str(), &err);
    }
    template <class Item>
    static void Fill(const HostRecord& record, Item& item) {
        FillOrderItem(record, item);
    }
};

struct HisDealQuery {
    using HostRecord = HostDealRecord;
    static constexpr bool kReadsStockTypes = false;
    template <class Market>
    static constexpr std::int32_t kTimeoutMs = 8000;

    struct Filter {
        std::set<std::wstring> codes;
        bool Accepts(const QueryHKDeal_HKDealArrItem& item) const {
            return MatchCodeFilter(item.StockCode, codes);
        }
    };
    template <class Req>
    static Filter FilterOf(const Req& req, const StockTypeSource&) {
        return {ParseCodeList(req.StockCode)};
    }
    template <class Market, class Req>
    static bool Ask(typename Market::Trade* trade, const Req& req, int* cookie, int& err) {
        const std::wstring start = Utf8ToWide(req.start_date.c_str());
        const std::wstring end = Utf8ToWide(req.end_date.c_str());
        return Market::QueryHisDealList(trade, req.EnvType, cookie, start.c_str(), end.c_str(), &err);
    }
    template <class Item>
    static void Fill(const HostRecord& record, Item& item) {
        FillDealItem(record, item);
    }
};

}  // namespace tradequery

// A list query of one kind in one market; kItems is the reply's list member.
template <class Market, class Row, class Kind, auto kItems>
class CTradeListQuery : public CTradeQueryBase<CTradeListQuery<Market, Row, Kind, kItems>, Market, Row> {
    using Base = CTradeQueryBase<CTradeListQuery, Market, Row>;
    friend Base;
    using Ret = typename Base::Ret;
    using Item = typename std::remove_reference_t<decltype(std::declval<Ret&>().*kItems)>::value_type;

public:
    using typename Base::PendingReqInfo;
    using Server = typename Base::Server;
    using Trade = typename Base::Trade;

    static constexpr std::int32_t kTimeoutMs = Kind::template kTimeoutMs<Market>;
    static constexpr TradeHooks kHooks = Base::kHooks | TradeHooks{TradeHook::TimeoutMs};

    using Base::Init;
    // The position query reads stock types from the host's quote data, which may be null.
    bool Init(Server* server, Trade* trade, IHostQuoteData* quoteData) requires Kind::kReadsStockTypes {
        if (!Base::Init(server, trade)) return false;
        m_stockTypes = {quoteData, Market::kQuoteMarket};
        return true;
    }
    void UnInit() {
        Base::UnInit();
        m_stockTypes = {};
    }

    // The filter is built once for the answer; count 0 or less, or no records, lists nothing.
    void OnQueryResult(int env, int cookie, int count, const typename Kind::HostRecord* items) {
        const PendingReqInfo* record = this->FindAnswered(cookie);
        if (record == nullptr) return;
        Ret ret = Base::AnswerReply(*record, env);
        if (items != nullptr && count > 0) {
            const auto filter = Kind::FilterOf(record->req, m_stockTypes);
            auto& listed = ret.*kItems;
            listed.reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                Item item;
                Kind::Fill(items[i], item);
                if (filter.Accepts(item)) listed.push_back(std::move(item));
            }
        }
        this->Finish(record, ret);
    }

private:
    bool AskHost(PendingReqInfo& record, int& err) {
        return Kind::template Ask<Market>(this->m_pTrade, record.req, &record.hostCookie, err);
    }

    StockTypeSource m_stockTypes;
};

class CPluginQueryHKAccInfo : public CPluginQueryAccInfo<HKTrade, RequestRow<6007, CProtoQueryHKAccInfo>> {};
class CPluginQueryUSAccInfo : public CPluginQueryAccInfo<USTrade, RequestRow<7007, CProtoQueryUSAccInfo>> {};
class CPluginQueryHKPosition
    : public CTradeListQuery<HKTrade, RequestRow<6009, CProtoQueryHKPosition>, tradequery::PositionQuery,
                             &QueryHKPosition_Ret::HKPositionArr> {};
class CPluginQueryUSPosition
    : public CTradeListQuery<USTrade, RequestRow<7009, CProtoQueryUSPosition>, tradequery::PositionQuery,
                             &QueryUSPosition_Ret::USPositionArr> {};
class CPluginQueryHKOrder : public CTradeListQuery<HKTrade, RequestRow<6008, CProtoQueryHKOrder>,
                                                   tradequery::OrderQuery, &QueryHKOrder_Ret::HKOrderArr> {};
class CPluginQueryUSOrder : public CTradeListQuery<USTrade, RequestRow<7008, CProtoQueryUSOrder>,
                                                   tradequery::OrderQuery, &QueryUSOrder_Ret::USOrderArr> {};
class CPluginQueryHKDeal : public CTradeListQuery<HKTrade, RequestRow<6010, CProtoQueryHKDeal>,
                                                  tradequery::DealQuery, &QueryHKDeal_Ret::HKDealArr> {};
class CPluginQueryUSDeal : public CTradeListQuery<USTrade, RequestRow<7010, CProtoQueryUSDeal>,
                                                  tradequery::DealQuery, &QueryUSDeal_Ret::USDealArr> {};
class CPluginQueryHKHisOrder
    : public CTradeListQuery<HKTrade, RequestRow<6011, CProtoQueryHKHisOrder>, tradequery::HisOrderQuery,
                             &QueryHKHisOrder_Ret::HKOrderArr> {};
class CPluginQueryUSHisOrder
    : public CTradeListQuery<USTrade, RequestRow<7011, CProtoQueryUSHisOrder>, tradequery::HisOrderQuery,
                             &QueryUSHisOrder_Ret::USOrderArr> {};
class CPluginQueryHKHisDeal
    : public CTradeListQuery<HKTrade, RequestRow<6012, CProtoQueryHKHisDeal>, tradequery::HisDealQuery,
                             &QueryHKHisDeal_Ret::HKDealArr> {};
class CPluginQueryUSHisDeal
    : public CTradeListQuery<USTrade, RequestRow<7012, CProtoQueryUSHisDeal>, tradequery::HisDealQuery,
                             &QueryUSHisDeal_Ret::USDealArr> {};
