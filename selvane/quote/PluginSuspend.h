#pragma once
// Protocol 1039: the suspension days of several stocks between two dates, read from the host one stock at a
// time. Unlike the other reference data, an unreadable request is answered 404. Owned by
// CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoSuspend.h"
#include "selvane/quote/QuoteHostRead.h"

struct SuspendTraits : HostReadTraits<1039, CProtoSuspend> {
    static constexpr const char* kName = "Suspend";
    static constexpr UnreadableRequest kUnreadable = UnreadableRequest::AnswerUnderOwnProtocol;
    static constexpr bool kAnswerOtherProtocol = true;
};

class CPluginSuspend : public CQuoteHostReadHandler<SuspendTraits> {
private:
    Answer ReadHost(const WaitingReq& waiting) override;
    std::vector<Suspend_SuspendArrItem> DaysOf(INT64 stockId, const HostDateArg& start,
                                               const HostDateArg& end);
};
