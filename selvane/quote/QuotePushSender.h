#pragma once
// What the quote push senders share: the link to the server and the host's quote data (set by Init,
// cleared by UnInit), the stock header of a push and its writing and sending. A sender reads the host's
// current data when the host asks it to push, and sends to the one connection the host names; nothing is
// queued or retried. Window thread.
#include <string>

#include "platform/WinTypes.h"
#include "selvane/hostapi/IHostQuoteData.h"
#include "selvane/quote/QuoteReply.h"

class CPluginQuoteServer;

class CQuotePushSender {
public:
    CQuotePushSender() = default;
    CQuotePushSender(const CQuotePushSender&) = delete;
    CQuotePushSender& operator=(const CQuotePushSender&) = delete;
    virtual ~CQuotePushSender() = default;

    // Nothing when already linked to a server.
    void Init(CPluginQuoteServer* owner, IHostQuoteData* quoteData);
    // What a sender remembers stays for the next Init.
    void UnInit();

protected:
    struct StockHeader {
        int market = 0;
        std::string code;  // UTF-8
    };

    bool IsInitialised() const { return m_pQuoteData != nullptr; }
    CPluginQuoteServer* Owner() const { return m_pOwner; }
    IHostQuoteData* QuoteData() const { return m_pQuoteData; }

    // The push's Market and StockCode: market 1 and an empty code where the host writes nothing.
    StockHeader HeaderOf(INT64 stockId) const;

    // Version 1, the push's protocol, ErrCode 0, an empty ErrDesc; lost when it cannot be sent.
    template <class Codec, class Ret>
    void SendPush(SOCKET socket, int protocol, Ret& push) {
        push.Version = 1;
        push.Protocol = protocol;
        push.ErrCode = 0;
        push.ErrDesc.clear();
        SendQuoteReply<Codec>(m_pOwner, socket, push);
    }

private:
    CPluginQuoteServer* m_pOwner = nullptr;
    IHostQuoteData* m_pQuoteData = nullptr;
};
