#pragma once
// Protocol 1037: the user switch, handed to the host and never answered. The password digest goes to the
// host call and nowhere else: the handler's copy is wiped once the call has taken it (the request's line
// and tree are the module's to wipe). Owned by CPluginQuoteServer; window thread.
#include <json/value.h>

#include "platform/WinTypes.h"
#include "selvane/codecs/quote/ProtoSwitchUser.h"
#include "selvane/hostapi/IHostQuoteRequest.h"
#include "selvane/service/ProtocolTable.h"

class CPluginQuoteServer;

class CPluginSwitchUser {
public:
    using Row = RequestRow<1037, CProtoSwitchUser>;
    using Protocols = ProtocolRows<Row>;

    CPluginSwitchUser() = default;
    CPluginSwitchUser(const CPluginSwitchUser&) = delete;
    CPluginSwitchUser& operator=(const CPluginSwitchUser&) = delete;
    virtual ~CPluginSwitchUser() = default;

    void Init(CPluginQuoteServer* owner, IHostQuoteRequest* quoteRequest);
    void UnInit();
    void SetQuoteReqData(int protocol, const Json::Value& request, SOCKET socket);

private:
    CPluginQuoteServer* m_pOwner = nullptr;
    IHostQuoteRequest* m_pQuoteRequest = nullptr;
};
