#pragma once
// Protocol 1038: for several stocks and up to five time points, the K-line that covers each point. One host
// request asks for all of them; the host answers under the request's cookie with one block of items, the
// points of each stock in turn. Only the item fields named by "NeedKLData" are sent. Owned by
// CPluginQuoteServer; window thread.
#include <cstddef>
#include <string>
#include <vector>

#include "selvane/codecs/quote/ProtoHisKLPoints.h"
#include "selvane/quote/QuoteReqHandler.h"

struct HisKLPointsTraits : QuoteShapeTraits, RequestRow<1038, CProtoHisKLPoints> {
    using Key = int;  // the host's cookie
    using Cached = HisKLPoints_Ret;
    static constexpr const char* kName = "HisKLPoints";
    static constexpr bool kNeedsStock = false;
    static constexpr bool kKeepsCache = false;
    static constexpr UINT kTimeoutSweepMs = 1000;
    static constexpr std::size_t kMaxTimePoints = 5;
};

class CPluginHisKLPoints : public CQuoteReqHandler<CPluginHisKLPoints, HisKLPointsTraits> {
public:
    // IQuoteInfoCallback::OnHisKLPointsResult: t consecutive items per stock, stocks in the order asked.
    void OnQuoteReqResult(int cookie, const HostKLItem* items, int count);

private:
    friend CQuoteReqHandler;
    static constexpr QuoteHooks kHooks{QuoteHook::CheckRequest, QuoteHook::PrepareRequest,
                                       QuoteHook::KeyOf,        QuoteHook::OnQueued,
                                       QuoteHook::ReplyReqData, QuoteHook::OnTimedOut};
    QuoteError CheckRequest(const Req& req);
    bool PrepareRequest(Pending& pending);
    Key KeyOf(const Pending& pending) { return pending.cookie; }
    Next OnQueued(const Key&, Pending&, bool) { return Next::Wait; }
    void ReplyReqData(const Pending& pending, const Cached& ret);
    void OnTimedOut(const Pending&) {}  // no debug line, the host is not told
    Ret AnswerOf(const Req& req, const HostKLItem* items, int count);
};
