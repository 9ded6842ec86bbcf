#pragma once
// Protocol 1038: for several stocks and up to five time points, the K-line that covers each point. One host
// request asks for all of them; the host answers under the request's cookie with one block of items, the
// points of each stock in turn. Only the item fields named by "NeedKLData" are sent. Owned by
// CPluginQuoteServer; window thread.
#include <cstddef>

#include "selvane/codecs/quote/ProtoHisKLPoints.h"
#include "selvane/hostapi/HostQuoteRecords.h"
#include "selvane/quote/QuoteHostRequest.h"

struct HisKLPointsTraits : HostRequestTraits<1038, CProtoHisKLPoints, HostKLItem> {
    static constexpr const char* kName = "HisKLPoints";
    static constexpr UINT kTimeoutSweepMs = 1000;
    static constexpr bool kEqualCookieDisplaces = true;
    static constexpr std::size_t kMaxTimePoints = 5;
};

class CPluginHisKLPoints : public CQuoteHostRequestHandler<HisKLPointsTraits> {
private:
    QuoteError CheckRequest(const Req& req) override;
    int AskHost(const WaitingReq& waiting) override;
    // t consecutive items per stock, stocks in the order asked.
    Ret AnswerOf(const WaitingReq& waiting, const HostKLItem* items, int count) override;
    void SendAnswer(const WaitingReq& waiting, Ret& ret) override;
};
