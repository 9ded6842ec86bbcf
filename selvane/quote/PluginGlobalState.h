#pragma once
// Protocol 1029: the global state (the trading state of five markets, whether the host is logged in to its
// quote and trade services, its time stamp and version), read from the host on the event 368 that each
// request's arrival posts. "StateType" is read but does not change the answer. Owned by
// CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoGlobalState.h"
#include "selvane/quote/QuoteHostRead.h"

struct GlobalStateTraits : HostReadTraits<1029, CProtoGlobalState> {
    static constexpr const char* kName = "GlobalState";
};

class CPluginGlobalState : public CQuoteHostReadHandler<GlobalStateTraits> {
private:
    Answer ReadHost(const WaitingReq& waiting) override;
};
