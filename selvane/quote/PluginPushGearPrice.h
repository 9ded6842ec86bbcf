#pragma once
// Push 1031: the ten order-book levels of one stock, empty levels included, to the connection the host
// names. Owned by CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoPushGearPrice.h"
#include "selvane/quote/QuotePushSender.h"
#include "selvane/service/ProtocolTable.h"

class CPluginPushGearPrice : public CQuotePushSender {
public:
    using Row = PushRow<1031, CProtoPushGearPrice>;
    using Protocols = ProtocolRows<Row>;
    static constexpr int kProtocol = Row::kProtocol;

    // IQuoteInfoCallback::OnPushGearPrice.
    void SendPushData(INT64 stockId, SOCKET socket);

private:
    CQuotePushText<Row::Codec> m_text;
};
