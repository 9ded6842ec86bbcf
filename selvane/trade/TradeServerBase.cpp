/*
 * Routes one market's trade requests to its handlers and carries their replies to the network.
 * Init takes the host's services before it starts the handlers; UnInit goes the other way, so the
 * handlers let go of the server before its pointers are cleared. m_pHost doubles as the
 * initialised flag tested by requests and unlock answers. Handler replies come back through
 * SendReply, while the unknown-protocol answer leaves as finished text through SendData.
 */
#include "selvane/trade/TradeServerBase.h"

#include <type_traits>

#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/frame/PluginNetwork.h"
#include "selvane/hostapi/GUID.h"
#include "selvane/hostapi/IHostCore.h"
#include "selvane/hostapi/IHostReport.h"
#include "selvane/service/ErrorReply.h"
#include "selvane/service/HostServices.h"
#include "selvane/trade/Manage_SecurityNum.h"
#include "selvane/trade/TradeMarket.h"
#include "selvane/trade/TradeProtocols.h"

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
CTradeServerBase<Market>::CTradeServerBase() : m_handlers(std::make_unique<TradeHandlers<Market>>()) {}

// Defined here, where TradeHandlers is complete: unique_ptr cannot delete the incomplete type the
// header sees.
template <class Market>
CTradeServerBase<Market>::~CTradeServerBase() = default;

template <class Market>
void CTradeServerBase<Market>::Init(IHostCore* host, CPluginNetwork* network) {
    IHostQuoteData* quoteData = nullptr;
    if (LookUpServices(host, network, quoteData)) InitHandlers(quoteData);
}

template <class Market>
void CTradeServerBase<Market>::UnInit() {
    if (!IsInitialised()) return;
    m_handlers->ForEach([](auto& handler) { handler.UnInit(); });
    ClearServices();
}

template <class Market>
void CTradeServerBase<Market>::SetTradeReqData(int protocol, const Json::Value& request, SOCKET socket) {
    if (!IsInitialised()) return;
    // Reported before routing, so numbers that no handler serves are reported too.
    m_pReport->ReportRequest(&PLUGIN_GUID_SELVANE, protocol);
    const bool served = m_handlers->Route(
        protocol, [&](auto& handler) { handler.SetTradeReqData(protocol, request, socket); });
    if (!served) ReplyUnknownProtocol(protocol, socket);
}

template <class Market>
void CTradeServerBase<Market>::NotifySocketClosed(SOCKET socket) {
    // Needs no initialised test: m_handlers exists from construction to destruction.
    m_handlers->ForEach([socket](auto& handler) { handler.NotifySocketClosed(socket); });
}

template <class Market>
void CTradeServerBase<Market>::InitHandlers(IHostQuoteData* quoteData) {
    m_handlers->ForEach([&](auto& handler) {
        // Breaks the build in both directions: a request row without SetTradeReqData, or
        // SetTradeReqData without a row.
        static_assert(
            requires(const Json::Value& request) { handler.SetTradeReqData(0, request, SOCKET{}); } ==
                (kServedProtocol<std::remove_reference_t<decltype(handler)>> != 0),
            "a handler takes requests exactly when it declares a request row");
        // The first Init signature that compiles is used; a handler matching neither of the first
        // two must take the push senders. Their addresses are valid whatever the list order, since
        // all handlers already exist, but a sender may not be initialised yet.
        if constexpr (requires { handler.Init(this, m_pTrade, quoteData); }) {
            handler.Init(this, m_pTrade, quoteData);
        } else if constexpr (requires { handler.Init(this, m_pTrade); }) {
            handler.Init(this, m_pTrade);
        } else {
            handler.Init(this, m_pTrade, &Get<CPluginPushOrder<Market>>(), &Get<CPluginPushDeal<Market>>());
        }
    });
}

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
    // A second Init stops here and leaves the services in use untouched.
    if (m_pHost != nullptr || host == nullptr || network == nullptr) return false;
    m_pNetwork = network;
    m_pHost = host;
    m_pTrade = AskHostService<Trade>(host, TradeServiceId<Trade>());
    m_pReport = AskHostService<IHostReport>(host, IID_IHostReport);
    quoteData = AskHostService<IHostQuoteData>(host, IID_IHostQuoteData);
    if (m_pTrade != nullptr && m_pReport != nullptr) return true;
    // m_pHost is already set at this point; left so, IsInitialised would report true and a later
    // Init would be refused.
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
    // Read before the entry is settled below, since a failed unlock drops it and the caller still
    // needs the connection.
    const SOCKET socket = registry->GetUnlockSocket(cookie);
    if (socket == INVALID_SOCKET) return INVALID_SOCKET;
    // Both codes must be 0: result 0 with err 5 counts as a failed unlock.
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

// The member templates are defined only in this file, so each market used elsewhere needs its
// instantiation here.
template class CTradeServerBase<HKTrade>;
template class CTradeServerBase<USTrade>;
