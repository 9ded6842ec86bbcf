#pragma once
// What the quote push senders share: the link to the server and the host's quote data (set by Init,
// cleared by UnInit), the stock header of a push and its writing and sending. A sender reads the host's
// current data when the host asks it to push, and sends to the one connection the host names; nothing is
// queued or retried. Window thread.
#include <string>

#include "platform/WinTypes.h"
#include "selvane/hostapi/IHostQuoteData.h"
#include "selvane/quote/QuoteKeptText.h"
#include "selvane/quote/QuoteReply.h"

class CPluginQuoteServer;

// The record a sender builds its pushes in, and the text of the last push it wrote. The host asks for one
// stock's push once per registered connection, one connection after the other, and the connections that
// are up to date get the same push: its text is then sent again as it is (CKeptText). The record and the
// text keep their memory from push to push.
template <class Codec>
class CQuotePushText {
public:
    using Ret = typename Codec::RetRecord;

    // Where the next push is built; it holds the push built before.
    Ret& Record() { return m_push; }

    // The text of Record() as push `protocol` (Version 1, ErrCode 0, an empty ErrDesc); null when it cannot
    // be written.
    const std::string* Text(int protocol) {
        m_push.Version = 1;
        m_push.Protocol = protocol;
        m_push.ErrCode = 0;
        m_push.ErrDesc.clear();
        return m_kept.TextOf(m_push);
    }

private:
    Ret m_push;
    CKeptText<Codec> m_kept;
};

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

    // The push built in pushText's record; lost when it cannot be sent.
    template <class Codec>
    void SendPush(SOCKET socket, int protocol, CQuotePushText<Codec>& pushText) {
        if (protocol == 0 || socket == INVALID_SOCKET || m_pOwner == nullptr) return;
        if (const std::string* text = pushText.Text(protocol)) SendQuoteText(m_pOwner, socket, *text);
    }

private:
    CPluginQuoteServer* m_pOwner = nullptr;
    IHostQuoteData* m_pQuoteData = nullptr;
};
