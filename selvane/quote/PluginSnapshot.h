#pragma once
// Protocol 1015: the full snapshot (prices, volumes, listing data, equity and warrant figures) of every stock
// a request names. Each request is one host request, kept under the cookie the host gives it and answered
// when the host delivers the snapshot for that cookie. Owned by CPluginQuoteServer; window thread.
#include <vector>

#include "selvane/codecs/quote/ProtoSnapshot.h"
#include "selvane/hostapi/IHostQuoteRequest.h"
#include "selvane/quote/QuoteReqHandler.h"

// The host's answer to one cookie. Only the request it was asked for gets the items.
struct SnapshotAnswer {
    const void* request = nullptr;  // the PendingReqInfo the host answered
    std::vector<Snapshot_SnapshotArrItem> items;
};

struct SnapshotTraits : QuoteShapeTraits, RequestRow<1015, CProtoSnapshot> {
    using Key = int;  // the host's cookie
    using Cached = SnapshotAnswer;
    static constexpr const char* kName = "snapshot";
    static constexpr bool kNeedsStock = false;
    static constexpr UnreadableRequest kUnreadable = UnreadableRequest::AnswerUnderOwnProtocol;
    static constexpr bool kAnswerOtherProtocol = true;
    static constexpr bool kKeepsCache = false;
};

class CPluginSnapshot : public CQuoteReqHandler<CPluginSnapshot, SnapshotTraits> {
public:
    // Set by the server right after Init.
    void SetQuoteRequest(IHostQuoteRequest* quoteRequest) { m_pQuoteRequest = quoteRequest; }
    // IQuoteInfoCallback::OnSnapshotResult: the records of the stocks asked under the cookie.
    void OnQuoteReqResult(int cookie, const HostSnapshotRecord* records, int count);

private:
    friend CQuoteReqHandler;
    static constexpr QuoteHooks kHooks{QuoteHook::CheckRequest, QuoteHook::PrepareRequest,
                                       QuoteHook::KeyOf,        QuoteHook::OnQueued,
                                       QuoteHook::ReplyReqData, QuoteHook::OnTimedOut};
    QuoteError CheckRequest(const Req& req);
    bool PrepareRequest(Pending& pending);
    Key KeyOf(const Pending& pending) { return pending.cookie; }
    Next OnQueued(const Key&, Pending&, bool) { return Next::Wait; }
    void ReplyReqData(const Pending& pending, const Cached& answer);
    void OnTimedOut(const Pending& pending);
    void ReplyRefusal(const Pending& pending, INT64 code, std::string_view text);
    Snapshot_SnapshotArrItem ItemOf(const HostSnapshotRecord& record) const;

    IHostQuoteRequest* m_pQuoteRequest = nullptr;
};
