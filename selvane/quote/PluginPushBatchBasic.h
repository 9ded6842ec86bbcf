#pragma once
// Push 1030: the current basic prices of one stock, to the connection the host names. Owned by
// CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoPushBatchBasic.h"
#include "selvane/quote/QuotePushSender.h"
#include "selvane/service/ProtocolTable.h"

class CPluginPushBatchBasic : public CQuotePushSender {
public:
    using Row = PushRow<1030, CProtoPushBatchBasic>;
    using Protocols = ProtocolRows<Row>;
    static constexpr int kProtocol = Row::kProtocol;

    // IQuoteInfoCallback::OnPushBatchBasic.
    void SendPushData(INT64 stockId, SOCKET socket);

private:
    CQuotePushText<Row::Codec> m_text;
};
