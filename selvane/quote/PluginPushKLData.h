#pragma once
// Push 1032: the K-lines of one stock and kind from the bar pushed last to the connection onward (every new
// bar up to 50, else only the newest). K-lines the host does not have ready are pulled again. Owned by
// CPluginQuoteServer; window thread.
#include <cstdint>
#include <utility>

#include "selvane/codecs/quote/ProtoPushKLData.h"
#include "selvane/quote/PushRePull.h"
#include "selvane/quote/PushedStates.h"
#include "selvane/quote/QuotePushSender.h"
#include "selvane/service/ProtocolTable.h"

class CPluginPushKLData : public CQuotePushSender,
                          public CPushRePull<CPluginPushKLData, std::pair<INT64, std::int32_t>> {
public:
    using Row = PushRow<1032, CProtoPushKLData>;
    using Protocols = ProtocolRows<Row>;
    static constexpr int kProtocol = Row::kProtocol;
    static constexpr std::size_t kMaxBars = 50;

    void Init(CPluginQuoteServer* owner, IHostQuoteData* quoteData);
    // IQuoteInfoCallback::OnPushKLData.
    void SendPushData(INT64 stockId, SOCKET socket, int stockSubType);
    // After a change of the market's state: its stocks start again from the newest bar.
    void ResetMarketState(int market);
    void NotifySocketClosed(SOCKET socket) { m_pushed.NotifySocketClosed(socket); }

private:
    friend CPushRePull;
    bool CanRePull() const { return Owner() != nullptr; }
    void PullAgain(const StockKey& stock, const std::pair<INT64, std::int32_t>& item);

    CPushedStates m_pushed;
    CQuotePushText<Row::Codec> m_text;
};
