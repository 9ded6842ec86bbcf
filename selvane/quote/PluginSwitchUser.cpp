#include "selvane/quote/PluginSwitchUser.h"

#include "selvane/service/SecretText.h"

namespace {

constexpr int kProtocol = CPluginSwitchUser::Row::kProtocol;

}  // namespace

void CPluginSwitchUser::Init(CPluginQuoteServer* owner, IHostQuoteRequest* quoteRequest) {
    m_pOwner = owner;
    m_pQuoteRequest = quoteRequest;
}

void CPluginSwitchUser::UnInit() {
    m_pOwner = nullptr;
    m_pQuoteRequest = nullptr;
}

// Only a readable header naming 1037 with a cookie other than 0 reaches the host; nothing is ever sent back.
void CPluginSwitchUser::SetQuoteReqData(int protocol, const Json::Value& request, SOCKET socket) {
    Row::Req req;
    if (protocol == kProtocol && socket != INVALID_SOCKET && m_pQuoteRequest != nullptr &&
        Row::ReadRequest(request, req) && req.Protocol == kProtocol && req.Cookie != 0)
        m_pQuoteRequest->SwitchUser(req.UserID, req.PasswordMD5.c_str());
    WipeSecret(req.PasswordMD5);
}
