#include "selvane/trade/TradeServerBase.h"

#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/frame/PluginNetwork.h"
#include "selvane/service/ErrorReply.h"
#include "selvane/service/HostServices.h"
#include "selvane/trade/Manage_SecurityNum.h"
#include "selvane/trade/TradeMarket.h"

namespace {

constexpr INT64 kUnknownProtocolCode = 404;

template <class Trade>
const GUID& TradeServiceId();
template <>
const GUID& TradeServiceId<IHostTrade_HK>() {
    return IID_IHostTrade_HK;
}
template <>
const GUID& TradeServiceId<IHostTrade_US>() {
    return IID_IHostTrade_US;
}

}  // namespace

template <class Market>
void CTradeServerBase<Market>::SendData(SOCKET socket, const std::string& text) const {
    if (m_pNetwork == nullptr || text.empty()) return;
    m_pNetwork->SendData(socket, text.data(), static_cast<int>(text.size()));
}

template <class Market>
void CTradeServerBase<Market>::SendReply(SOCKET socket, CProtoParseBase& codec) const {
    if (m_pNetwork == nullptr) return;
    m_pNetwork->SendWritten(socket, [&](std::string& text) { return codec.MakeRetText(text); });
}

template <class Market>
bool CTradeServerBase<Market>::LookUpServices(IHostCore* host, CPluginNetwork* network,
                                              IHostQuoteData*& quoteData) {
    quoteData = nullptr;
    if (m_pHost != nullptr || host == nullptr || network == nullptr) return false;
    m_pNetwork = network;
    m_pHost = host;
    m_pTrade = AskHostService<Trade>(host, TradeServiceId<Trade>());
    m_pReport = AskHostService<IHostReport>(host, IID_IHostReport);
    quoteData = AskHostService<IHostQuoteData>(host, IID_IHostQuoteData);
    if (m_pTrade != nullptr && m_pReport != nullptr) return true;
    ClearServices();
    quoteData = nullptr;
    return false;
}

template <class Market>
void CTradeServerBase<Market>::ClearServices() {
    m_pHost = nullptr;
    m_pTrade = nullptr;
    m_pReport = nullptr;
    m_pNetwork = nullptr;
}

template <class Market>
SOCKET CTradeServerBase<Market>::TakeUnlockAnswer(int cookie, int result, INT64 err) {
    // A cookie of 0 is no cookie: it never names a pending unlock.
    if (!IsInitialised() || cookie == 0) return INVALID_SOCKET;
    Manage_SecurityNum* registry = Manage_SecurityNum::GetInstance();
    const SOCKET socket = registry->GetUnlockSocket(cookie);
    if (socket == INVALID_SOCKET) return INVALID_SOCKET;
    if (result == 0 && err == 0) {
        registry->AddUnlockedSocket(cookie);
    } else {
        registry->DelUnlockCookie(cookie);
    }
    return socket;
}

template <class Market>
void CTradeServerBase<Market>::ReplyUnknownProtocol(int protocol, SOCKET socket) const {
    std::string desc;
    SendData(socket, MakeHeaderOnlyReply(protocol, kUnknownProtocolCode, UnknownProtocolDesc(desc)));
}

template class CTradeServerBase<HKTrade>;
template class CTradeServerBase<USTrade>;
