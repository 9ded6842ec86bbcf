#pragma once
// Protocol 1008: registers or drops a push of one kind for one stock and the connection. The host keeps the
// registrations; each request is handed to it and answered on the handler's next event 368. Owned by
// CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoPushStockData.h"
#include "selvane/quote/QuoteReqHandler.h"

struct PushStockDataTraits : QuoteShapeTraits, RequestRow<1008, CProtoPushStockData> {
    using Key = RequestNumber;
    using Answer = PushStockData_Ret;  // empty: every member of a reply is the request's
    static constexpr const char* kName = "PushStockData";
    static constexpr UnreadableRequest kUnreadable = UnreadableRequest::Drop;
    static constexpr bool kKeepsAnswers = false;
    static constexpr UINT kTimeoutSweepMs = 0;
};

class CPluginPushStockData : public CQuoteReqHandler<PushStockDataTraits> {
private:
    QuoteError CheckRequest(const Req& req) override;
    bool ReadForPass(const Key& key, const WaitingReq& waiting) override;
    void ReplyReqData(const WaitingReq& waiting, const Answer& answer) override;
};
