#pragma once
// Protocol 1008: registers or drops a push of one kind for one stock and the connection. The host keeps the
// registrations; each request is handed to it and answered on the handler's next event 368. Owned by
// CPluginQuoteServer; window thread.
#include <json/value.h>

#include <memory>
#include <vector>

#include "platform/WinTypes.h"
#include "selvane/codecs/quote/ProtoPushStockData.h"
#include "selvane/frame/MsgHandler.h"
#include "selvane/hostapi/IHostQuoteData.h"
#include "selvane/quote/PendingReqInfo.h"
#include "selvane/service/ProtocolTable.h"

class CPluginQuoteServer;

class CPluginPushStockData : public CMsgHandlerEventInterface {
public:
    using Row = RequestRow<1008, CProtoPushStockData>;
    using Protocols = ProtocolRows<Row>;
    static constexpr int kProtocol = Row::kProtocol;
    static constexpr int MSG_EVENT_REPLY_READY = 368;

    CPluginPushStockData() = default;
    CPluginPushStockData(const CPluginPushStockData&) = delete;
    CPluginPushStockData& operator=(const CPluginPushStockData&) = delete;
    ~CPluginPushStockData() override;

    void Init(CPluginQuoteServer* owner, IHostQuoteData* quoteData);
    // Drops every waiting request without a reply.
    void UnInit();
    void SetQuoteReqData(int protocol, const Json::Value& request, SOCKET socket);
    void NotifySocketClosed(SOCKET socket);
    void OnMsgEvent(int event, int, int) override;

private:
    using Pending = PendingReqInfo<Row::Req>;

    void ReplyAllReadyReq();
    void ReplyReqError(const Pending& pending, INT64 code, std::string_view text);

    CPluginQuoteServer* m_pOwner = nullptr;
    IHostQuoteData* m_pQuoteData = nullptr;
    CMsgHandler m_msgHandler;
    std::vector<std::unique_ptr<Pending>> m_waiting;  // in arrival order
};
