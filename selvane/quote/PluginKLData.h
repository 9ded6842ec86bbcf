#pragma once
// Protocol 1011: the latest K-lines of one stock for one K-line type and price adjustment (RehabType). One
// host read fetches all three adjustments of a (stock, K-line type), so requests for any of them are answered
// together; data the host does not hold yet is pulled first. Owned by CPluginQuoteServer; window thread.
#include <cstdint>
#include <map>
#include <utility>

#include "selvane/quote/QuoteReqHandler.h"
#include "selvane/service/QuoteProtocols.h"

struct KLDataTraits : QuoteShapeTraits, QuoteProtocol<1011> {
    using Key = std::pair<INT64, std::int32_t>;         // stock id, KLType
    using Cached = std::map<std::int32_t, KLData_Ret>;  // by RehabType: what the host's read gave
    static constexpr const char* kName = "KLData";
    static constexpr int kMaxNum = 1000;
};

class CPluginKLData : public CQuoteReqHandler<CPluginKLData, KLDataTraits> {
public:
    // IQuoteInfoCallback::OnKLDataUpdate; the server argument is not used.
    void OnQuoteDataUpdate(CPluginQuoteServer* server, INT64 stockId, int klType);
    // IQuoteKLCallback::OnKLDataResult, after the server's re-pull bookkeeping; result 0: the data is ready.
    void OnQuoteReqResult(int cookie, int result);

private:
    friend CQuoteReqHandler;
    QuoteError CheckRequest(const Req& req);
    Key KeyOf(const Pending& pending);
    Next OnQueued(const Key& key, Pending& pending, bool first);
    bool ReadOnUpdate(const Key& key, INT64 stockId);
    void ReadAllAdjustments(const Key& key, const Req* cause);
    void ReplyReqData(const Pending& pending, const Cached& cached);
};
