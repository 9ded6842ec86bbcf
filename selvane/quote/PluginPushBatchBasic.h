#pragma once
// Push 1030: the current basic prices of one stock, to the connection the host names. Owned by
// CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoPushBatchBasic.h"
#include "selvane/quote/QuotePushSender.h"

class CPluginPushBatchBasic : public CQuotePushSender {
public:
    static constexpr int kProtocol = 1030;

    // IQuoteInfoCallback::OnPushBatchBasic.
    void SendPushData(INT64 stockId, SOCKET socket);

private:
    CQuotePushText<CProtoPushBatchBasic> m_text;
};
