#pragma once
// Push 1033: the ticks of one stock newer than those already pushed to the connection the host names, at
// most 200 a push. Owned by CPluginQuoteServer; window thread.
#include <vector>

#include "selvane/codecs/quote/ProtoPushTickerPrice.h"
#include "selvane/quote/PushedStates.h"
#include "selvane/quote/QuotePushSender.h"
#include "selvane/service/ProtocolTable.h"

class CPluginPushTickerPrice : public CQuotePushSender {
public:
    using Row = PushRow<1033, CProtoPushTickerPrice>;
    using Protocols = ProtocolRows<Row>;
    static constexpr int kProtocol = Row::kProtocol;
    static constexpr int kMaxTicks = 200;

    // IQuoteInfoCallback::OnPushTickerPrice.
    void SendPushData(INT64 stockId, SOCKET socket);
    // After a change of the market's state: its stocks start again from sequence 0.
    void ResetMarketState(int market);
    void NotifySocketClosed(SOCKET socket) { m_pushed.NotifySocketClosed(socket); }

private:
    CPushedStates m_pushed;
    std::vector<HostTickerRecord> m_buffer;  // reused by every push
    CQuotePushText<Row::Codec> m_text;
};
