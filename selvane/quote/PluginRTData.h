#pragma once
// Protocol 1010: the intraday (minute by minute) data of one stock. When the host does not hold it yet the
// handler asks the host to pull it and answers when the pull's answer, an update or a later read finds it.
// Owned by CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoRTData.h"
#include "selvane/quote/QuoteReqHandler.h"

struct RTDataTraits : QuoteShapeTraits, RequestRow<1010, CProtoRTData> {
    using Answer = RTData_Ret;
    static constexpr const char* kName = "RTData";
    static constexpr int kStockSubType = 5;
};

class CPluginRTData : public CQuoteReqHandler<RTDataTraits> {
public:
    // IQuoteKLCallback::OnRTDataResult, after the server's re-pull bookkeeping; result 0: the data is ready.
    void OnQuoteReqResult(int cookie, int result);

private:
    Next OnQueued(const Key& key, WaitingReq& waiting, bool first) override;
    bool ReadOnUpdate(const Key& key, INT64 stockId) override;
    bool ReadRTData(const Key& key, INT64 stockId);
    int Pull(WaitingReq& waiting);
    void ReplyReqData(const WaitingReq& waiting, const Answer& answer) override;
};
