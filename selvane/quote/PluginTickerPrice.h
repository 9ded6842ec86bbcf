#pragma once
// Protocol 1012: the latest ticks (single trades) of one stock, at most the number asked for and at most
// 1000. Every request reads the host and is answered in the same call; its ticks serve only the requests
// answered then. Owned by CPluginQuoteServer; window thread.
#include <vector>

#include "selvane/codecs/quote/ProtoTickerPrice.h"
#include "selvane/quote/QuoteReqHandler.h"

struct TickerPriceTraits : QuoteShapeTraits, RequestRow<1012, CProtoTickerPrice> {
    using Answer = TickerPrice_Ret;
    static constexpr const char* kName = "TickerPrice";
    static constexpr UnreadableRequest kUnreadable = UnreadableRequest::AnswerUnderOwnProtocol;
    static constexpr bool kKeepsAnswers = false;
    static constexpr int kStockSubType = 4;
    static constexpr int kMaxTicks = 1000;
};

class CPluginTickerPrice : public CQuoteReqHandler<TickerPriceTraits> {
private:
    bool AdmitRequest(Req& req) override;
    Next OnQueued(const Key& key, WaitingReq& waiting, bool first) override;
    void ReplyReqData(const WaitingReq& waiting, const Answer& answer) override;

    std::vector<HostTickerRecord> m_buffer;  // reused by every read
};
