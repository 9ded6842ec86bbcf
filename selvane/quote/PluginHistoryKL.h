#pragma once
// Protocol 1024: the K-lines of one stock between two dates for one K-line type and adjustment, at most
// MaxKLNum of them, read from the host's local history store, with where the client goes on next. Only the
// item fields named by "NeedKLData" are sent. Owned by CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoHistoryKL.h"
#include "selvane/quote/QuoteHostRead.h"

struct HistoryKLTraits : HostReadTraits<1024, CProtoHistoryKL> {
    static constexpr const char* kName = "HistoryKL";
    static constexpr bool kNeedsStock = true;
};

class CPluginHistoryKL : public CQuoteHostReadHandler<HistoryKLTraits> {
private:
    Answer ReadHost(const WaitingReq& waiting) override;
    void SendAnswer(const WaitingReq& waiting, Ret& ret) override;
};
