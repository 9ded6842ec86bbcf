#pragma once
// Protocol 1015: the full snapshot (prices, volumes, listing data, equity and warrant figures) of every stock
// a request names. Each request is one host request, kept under the cookie the host gives it and answered
// when the host delivers the snapshot for that cookie. Owned by CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoSnapshot.h"
#include "selvane/hostapi/HostQuoteRecords.h"
#include "selvane/hostapi/IHostQuoteRequest.h"
#include "selvane/quote/QuoteHostRequest.h"

struct SnapshotTraits : HostRequestTraits<1015, CProtoSnapshot, HostSnapshotRecord> {
    static constexpr const char* kName = "snapshot";
    static constexpr UnreadableRequest kUnreadable = UnreadableRequest::AnswerUnderOwnProtocol;
    static constexpr bool kAnswerOtherProtocol = true;
};

class CPluginSnapshot : public CQuoteHostRequestHandler<SnapshotTraits> {
public:
    // Set by the server right after Init.
    void SetQuoteRequest(IHostQuoteRequest* quoteRequest) { m_pQuoteRequest = quoteRequest; }

private:
    QuoteError CheckRequest(const Req& req) override;
    int AskHost(const WaitingReq& waiting) override;
    Ret AnswerOf(const WaitingReq& waiting, const HostSnapshotRecord* records, int count) override;
    void OnTimedOut(const WaitingReq& waiting) override;
    void ReplyRefusal(const WaitingReq& waiting, INT64 code, std::string_view text);
    Snapshot_SnapshotArrItem ItemOf(const HostSnapshotRecord& record) const;

    IHostQuoteRequest* m_pQuoteRequest = nullptr;
};
