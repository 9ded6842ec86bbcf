#pragma once
// Push 1031: the ten order-book levels of one stock, empty levels included, to the connection the host
// names. Owned by CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoPushGearPrice.h"
#include "selvane/quote/QuotePushSender.h"

class CPluginPushGearPrice : public CQuotePushSender {
public:
    static constexpr int kProtocol = 1031;

    // IQuoteInfoCallback::OnPushGearPrice.
    void SendPushData(INT64 stockId, SOCKET socket);

private:
    CQuotePushText<CProtoPushGearPrice> m_text;
};
