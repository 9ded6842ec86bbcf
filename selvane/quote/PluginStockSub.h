#pragma once
// Protocols 1005 and 1006: subscribe a connection to one kind of data of one stock, or drop that
// subscription. The host keeps the subscriptions per connection; requests of one connection for the same
// stock and kind that wait together make one host call. Owned by CPluginQuoteServer; window thread.
#include <cstdint>
#include <string_view>
#include <tuple>

#include "selvane/codecs/quote/ProtoStockSub.h"
#include "selvane/codecs/quote/ProtoStockUnSub.h"
#include "selvane/quote/QuoteReqHandler.h"

struct StockSubscriptionTraits : QuoteShapeTraits {
    using Key = std::tuple<INT64, std::int32_t, SOCKET>;  // stock id, StockSubType, connection
    using Answer = StockSub_Ret;                          // empty: every member of a reply is the request's

    template <class Fields>
    static Key KeyOf(const Fields& waiting) {
        return {waiting.stockId, waiting.request.StockSubType, waiting.socket};
    }
};

struct StockSubTraits : StockSubscriptionTraits, RequestRow<1005, CProtoStockSub> {
    static constexpr const char* kName = "StockSub";
    static constexpr bool kSubscribe = true;
    static constexpr int kRefusal = 2;  // the subscription limit is reached
    static constexpr INT64 kRefusalCode = 406;
    static constexpr std::string_view kRefusalText = errtext::kSubscriptionLimit;
};

struct StockUnSubTraits : StockSubscriptionTraits, RequestRow<1006, CProtoStockUnSub> {
    static constexpr const char* kName = "StockUnSub";
    static constexpr bool kSubscribe = false;
    static constexpr int kRefusal = 6;  // the subscription may not be dropped yet
    static constexpr INT64 kRefusalCode = 408;
    static constexpr std::string_view kRefusalText = errtext::kUnsubscribeTooEarly;
};

template <class Traits>
class CStockSubscription : public CQuoteReqHandler<Traits> {
    using Shape = CQuoteReqHandler<Traits>;

protected:
    using typename Shape::Key;
    using typename Shape::Next;
    using typename Shape::Req;
    using typename Shape::WaitingReq;

    QuoteError CheckRequest(const Req& req) override;
    Next OnQueued(const Key& key, WaitingReq& waiting, bool first) override;
    void ReplyReqData(const WaitingReq& waiting, const StockSub_Ret& answer) override;

private:
    void WarmUp(const Req& req);
};

class CPluginStockSub final : public CStockSubscription<StockSubTraits> {};
class CPluginStockUnSub final : public CStockSubscription<StockUnSubTraits> {};
