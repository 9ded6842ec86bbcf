#pragma once
// Push 1034: the intraday minutes of one stock from the minute pushed last to the connection onward (every
// new minute up to 5, else only the newest). Minutes the host does not have ready are pulled again. Owned
// by CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoPushRTData.h"
#include "selvane/quote/PushRePull.h"
#include "selvane/quote/PushedStates.h"
#include "selvane/quote/QuotePushSender.h"
#include "selvane/service/ProtocolTable.h"

class CPluginPushRTData : public CQuotePushSender, public CPushRePull<CPluginPushRTData, INT64> {
public:
    using Row = PushRow<1034, CProtoPushRTData>;
    using Protocols = ProtocolRows<Row>;
    static constexpr int kProtocol = Row::kProtocol;
    static constexpr std::size_t kMaxMinutes = 5;

    void Init(CPluginQuoteServer* owner, IHostQuoteData* quoteData);
    // IQuoteInfoCallback::OnPushRTData.
    void SendPushData(INT64 stockId, SOCKET socket);
    // After a change of the market's state: its stocks start again from the newest minute.
    void ResetMarketState(int market);
    void NotifySocketClosed(SOCKET socket) { m_pushed.NotifySocketClosed(socket); }

private:
    friend CPushRePull;
    bool CanRePull() const { return Owner() != nullptr; }
    void PullAgain(const StockKey& stock, INT64 stockId);

    CPushedStates m_pushed;
    CQuotePushText<Row::Codec> m_text;
};
