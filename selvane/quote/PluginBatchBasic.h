#pragma once
// Protocol 1023: the basic prices of 1 to 50 stocks, each subscribed for basic prices. A request waits
// until the host's record of every one of its stocks can be read, and is answered in one piece; each
// request reads for itself. Owned by CPluginQuoteServer; window thread.
#include <cstddef>

#include "selvane/codecs/quote/ProtoBatchBasic.h"
#include "selvane/quote/QuoteReqHandler.h"

struct BatchBasicTraits : QuoteShapeTraits, RequestRow<1023, CProtoBatchBasic> {
    using Key = RequestNumber;
    using Answer = BatchBasic_Ret;  // the items, once all stocks could be read
    static constexpr const char* kName = "BatchBasic";
    static constexpr bool kNeedsStock = false;
    static constexpr bool kKeepsAnswers = false;
    static constexpr UINT kTimeoutSweepMs = 1000;
    static constexpr int kStockSubType = 1;
    static constexpr std::size_t kMaxStocks = 50;
};

class CPluginBatchBasic : public CQuoteReqHandler<BatchBasicTraits> {
private:
    QuoteError CheckRequest(const Req& req) override;
    Next OnQueued(const Key&, WaitingReq&, bool) override { return Next::AnswerSoon; }
    bool ReadForPass(const Key& key, const WaitingReq& waiting) override;
    void ReplyReqData(const WaitingReq& waiting, const Answer& answer) override {
        SendAnswerAsReply(waiting, answer);
    }
    void OnTimedOut(const WaitingReq&) override {}  // no debug line
};
