/*
 * Connects the host's quote services with the handlers of the quote protocols. Init asks the host
 * for its services and starts the handlers; after that, requests are routed by protocol number and
 * host callbacks are passed to the handler concerned. Handlers can reach the host's subscribe and
 * request calls through this class, which adds the plugin's GUID and widens UTF-8 stock codes. It
 * also keeps a list of intraday and K-line pulls to make after a market state callback, worked off
 * one at a time by a timer.
 */
#include "selvane/quote/PluginQuoteServer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>

#include "common/Utf8.h"
#include "selvane/frame/PluginNetwork.h"
#include "selvane/hostapi/IHostCore.h"
#include "selvane/hostapi/IHostQuoteData.h"
#include "selvane/hostapi/IHostQuoteRequest.h"
#include "selvane/hostapi/IHostReport.h"
#include "selvane/quote/HostItems.h"
#include "selvane/quote/QuoteProtocols.h"
#include "selvane/quote/QuoteReply.h"
#include "selvane/quote/QuoteSubTypes.h"
#include "selvane/service/ErrorReply.h"
#include "selvane/service/HostServices.h"
#include "selvane/service/StockIDCache.h"

namespace {

constexpr int kPullFailedResult = -1;  // the answer given for a re-pull nobody answered

}  // namespace


template <class Handler>
Handler& CPluginQuoteServer::Get() {
    return m_handlers->Get<Handler>();
}

// The handlers live as long as the server, not from Init to UnInit, so NotifySocketClosed can walk
// them at any time.
CPluginQuoteServer::CPluginQuoteServer() : m_handlers(std::make_unique<QuoteHandlers>()) {}

CPluginQuoteServer::~CPluginQuoteServer() {
    UnInit();
}

void CPluginQuoteServer::Init(IHostCore* host, CPluginNetwork* network) {
    if (IsInitialised() || host == nullptr || network == nullptr) return;
    m_pNetwork = network;
    m_pHost = host;
    m_pQuoteData = AskHostService<IHostQuoteData>(host, IID_IHostQuoteData);
    m_pQuoteRequest = AskHostService<IHostQuoteRequest>(host, IID_IHostQuoteRequest);
    m_pReport = AskHostService<IHostReport>(host, IID_IHostReport);
    // One missing service undoes the whole Init: every pointer goes back to null and no handler is
    // started.
    if (m_pQuoteData == nullptr || m_pQuoteRequest == nullptr || m_pReport == nullptr) {
        m_pHost = nullptr;
        m_pQuoteData = nullptr;
        m_pQuoteRequest = nullptr;
        m_pReport = nullptr;
        m_pNetwork = nullptr;
        return;
    }
    // Created before the handlers start, because requests look up their stock ids through it;
    // UnInit destroys it after the handlers are shut down.
    CStockIDCache::CreateInstance(m_pQuoteData);
    InitHandlers();
}

// The re-pull list and its tick stay; the tick does nothing until the next Init.
void CPluginQuoteServer::UnInit() {
    if (!IsInitialised()) return;
    // The handlers are shut down first, while the service pointers are still set.
    UnInitHandlers();
    m_pQuoteData = nullptr;
    m_pQuoteRequest = nullptr;
    m_pHost = nullptr;
    m_pNetwork = nullptr;
    m_pReport = nullptr;
    CStockIDCache::DestroyInstance();
}

// Every handler in list order, with the quote data, or the quote-request service where its Init takes that
// instead; a handler that also needs the quote-request service gets it right after.
void CPluginQuoteServer::InitHandlers() {
    m_handlers->ForEach([this](auto& handler) {
        // Checked at compile time for each handler: both sides must be true or both false. A
        // handler that only pushes passes with no SetQuoteReqData and a served protocol of 0.
        static_assert(
            requires(const Json::Value& request) { handler.SetQuoteReqData(0, request, SOCKET{}); } ==
                (kServedProtocol<std::remove_reference_t<decltype(handler)>> != 0),
            "a handler takes requests exactly when it declares a request row");
        if constexpr (requires { handler.Init(this, m_pQuoteRequest); }) {
            handler.Init(this, m_pQuoteRequest);
        } else {
            handler.Init(this, m_pQuoteData);
        }
        if constexpr (requires { handler.SetQuoteRequest(m_pQuoteRequest); })
            handler.SetQuoteRequest(m_pQuoteRequest);
    });
}

void CPluginQuoteServer::UnInitHandlers() {
    m_handlers->ForEach([](auto& handler) { handler.UnInit(); });
}

void CPluginQuoteServer::SetQuoteReqData(int protocol, const Json::Value& request, SOCKET socket) {
    if (!IsInitialised()) return;
    // Reported before routing, so a protocol number that no handler serves is reported as well.
    m_pReport->ReportRequest(&PLUGIN_GUID_SELVANE, protocol);
    const bool served = m_handlers->Route(
        protocol, [&](auto& handler) { handler.SetQuoteReqData(protocol, request, socket); });
    if (!served) SendUnknownProtocol(protocol, socket);
}

void CPluginQuoteServer::SendUnknownProtocol(int protocol, SOCKET socket) {
    const std::string text = MakeHeaderOnlyReply(protocol, 404, errtext::kProtocolNumber);
    SendQuoteText(this, socket, text);
}

void CPluginQuoteServer::NotifySocketClosed(SOCKET socket) {
    // A socket can close before Init or after UnInit, when there is no service to tell.
    if (m_pQuoteRequest != nullptr) m_pQuoteRequest->NotifySocketClosed(&PLUGIN_GUID_SELVANE, socket);
    m_handlers->ForEach([socket](auto& handler) {
        // A handler without this method is skipped at compile time, so a new handler that keeps
        // something per connection must declare it to be told.
        if constexpr (requires { handler.NotifySocketClosed(socket); }) handler.NotifySocketClosed(socket);
    });
}

int CPluginQuoteServer::SubscribeStock(const char* code, int market, int stockSubType, bool subscribe,
                                       SOCKET socket) {
    // Without the service the result is 1; callers such as PullAgain take any result other than 0
    // as a refusal.
    if (m_pQuoteRequest == nullptr) return 1;
    // The host gets a pointer into this string, so it has to live until the call returns.
    const std::wstring wide = Utf8ToWide(code);
    const GUID* plugin = &PLUGIN_GUID_SELVANE;
    IHostQuoteRequest& host = *m_pQuoteRequest;
    switch (stockSubType) {
        case STOCK_SUB_BASIC_PRICE:
            return host.SubscribeBasicPrice(plugin, wide.c_str(), market, subscribe, socket);
        case STOCK_SUB_GEAR_PRICE:
            return host.SubscribeGearPrice(plugin, wide.c_str(), market, subscribe, socket);
        case STOCK_SUB_TICKER:
            return host.SubscribeTicker(plugin, wide.c_str(), market, subscribe, socket);
        case STOCK_SUB_RT_DATA:
            return host.SubscribeRTData(plugin, wide.c_str(), market, subscribe, socket);
        case STOCK_SUB_BROKER_QUEUE:
            return host.SubscribeBrokerQueue(plugin, wide.c_str(), market, subscribe, socket);
        default:
            break;
    }
    // The K-line kinds share one host call, which gets the kind itself as an argument. A kind that
    // is neither listed above nor a K-line kind is refused here and does not reach the host.
    if (!IsKLineSubType(stockSubType)) return 1;
    return host.SubscribeKLData(plugin, wide.c_str(), market, subscribe, stockSubType, socket);
}

int CPluginQuoteServer::RequestRTData(int* cookie, const char* code, int market) {
    if (m_pQuoteRequest == nullptr) return 1;
    const std::wstring wide = Utf8ToWide(code);
    return m_pQuoteRequest->RequestRTData(&PLUGIN_GUID_SELVANE, cookie, wide.c_str(), market);
}

int CPluginQuoteServer::RequestKLData(int* cookie, const char* code, int market, int klType) {
    if (m_pQuoteRequest == nullptr) return 1;
    const std::wstring wide = Utf8ToWide(code);
    return m_pQuoteRequest->RequestKLData(&PLUGIN_GUID_SELVANE, cookie, wide.c_str(), market, klType);
}

int CPluginQuoteServer::RequestPlatesetIDs(int* cookie, INT64 platesetId) {
    return RequestPlates(&IHostQuoteRequest::RequestPlatesetIDs, cookie, platesetId);
}

int CPluginQuoteServer::RequestPlateSubIDs(int* cookie, INT64 plateId) {
    return RequestPlates(&IHostQuoteRequest::RequestPlateSubIDs, cookie, plateId);
}

// The host method comes in as a member pointer, so both plate requests share the null check and
// the cookie handling. The host writes to a local cookie, which is why a caller may pass null for
// its own.
int CPluginQuoteServer::RequestPlates(PlateRequest request, int* cookie, INT64 id) {
    if (m_pQuoteRequest == nullptr) return 1;
    int hostCookie = 0;
    const int result = (m_pQuoteRequest->*request)(&PLUGIN_GUID_SELVANE, id, &hostCookie);
    if (cookie != nullptr) *cookie = hostCookie;
    return result;
}

int CPluginQuoteServer::RequestHisKLPoints(int* cookie, const INT64* stockIds, int stockCount,
                                           const wchar_t* const* timePoints, int timePointCount, int klType,
                                           int rehabType, int noDataMode, int maxKLNum) {
    if (m_pQuoteRequest == nullptr) return 1;
    // Unlike in RequestPlates, the caller's cookie pointer goes to the host as it is.
    return m_pQuoteRequest->RequestHisKLPoints(&PLUGIN_GUID_SELVANE, stockIds, stockCount, timePoints,
                                               timePointCount, klType, rehabType, noDataMode, maxKLNum,
                                               cookie);
}

// The callbacks that only forward do not check for Init here; push senders such as
// CPluginPushGearPrice test IsInitialised themselves.
void CPluginQuoteServer::OnBasicPriceUpdate(INT64 stockId) {
    Get<CPluginBasicPrice>().OnQuoteDataUpdate(this, stockId);
}
void CPluginQuoteServer::OnGearPriceUpdate(INT64 stockId) {
    Get<CPluginGearPrice>().OnQuoteDataUpdate(this, stockId);
}
void CPluginQuoteServer::OnRTDataUpdate(INT64 stockId) {
    Get<CPluginRTData>().OnQuoteDataUpdate(this, stockId);
}
void CPluginQuoteServer::OnKLDataUpdate(INT64 stockId, int klType) {
    Get<CPluginKLData>().OnQuoteDataUpdate(this, stockId, klType);
}
void CPluginQuoteServer::OnBrokerQueueUpdate(INT64 stockId) {
    Get<CPluginBrokerQueue>().OnQuoteDataUpdate(this, stockId);
}
void CPluginQuoteServer::OnSnapshotResult(int cookie, const HostSnapshotRecord* records, int count) {
    Get<CPluginSnapshot>().OnQuoteReqResult(cookie, records, count);
}
void CPluginQuoteServer::OnPlatesetIDsResult(int result, int cookie) {
    Get<CPluginPlatesetIDs>().OnQuoteReqResult(result, cookie);
}
void CPluginQuoteServer::OnPlateSubIDsResult(int result, int cookie) {
    Get<CPluginPlateSubIDs>().OnQuoteReqResult(result, cookie);
}
void CPluginQuoteServer::OnPushBatchBasic(INT64 stockId, SOCKET socket) {
    Get<CPluginPushBatchBasic>().SendPushData(stockId, socket);
}
void CPluginQuoteServer::OnPushGearPrice(INT64 stockId, SOCKET socket) {
    Get<CPluginPushGearPrice>().SendPushData(stockId, socket);
}
void CPluginQuoteServer::OnPushTickerPrice(INT64 stockId, SOCKET socket) {
    Get<CPluginPushTickerPrice>().SendPushData(stockId, socket);
}
void CPluginQuoteServer::OnPushKLData(INT64 stockId, SOCKET socket, int stockSubType) {
    Get<CPluginPushKLData>().SendPushData(stockId, socket, stockSubType);
}
void CPluginQuoteServer::OnPushRTData(INT64 stockId, SOCKET socket) {
    Get<CPluginPushRTData>().SendPushData(stockId, socket);
}
// One handler takes both the updates and the pushes of the broker queue; the other push callbacks
// go to a handler made for the push.
void CPluginQuoteServer::OnPushBrokerQueue(INT64 stockId, SOCKET socket) {
    Get<CPluginBrokerQueue>().SendPushData(stockId, socket);
}
void CPluginQuoteServer::OnHisKLPointsResult(int cookie, const HostKLItem* items, int count) {
    Get<CPluginHisKLPoints>().OnQuoteReqResult(cookie, items, count);
}

// Pulls of the re-pull list and pulls made for others come back through the same callback, and
// only the cookie tells them apart. The list looks first and ignores a cookie it does not hold;
// the request handler then gets every result, including those of the list.
void CPluginQuoteServer::OnRTDataResult(int cookie, int result) {
    OnRePullResult(cookie, result);
    Get<CPluginRTData>().OnQuoteReqResult(cookie, result);
}

void CPluginQuoteServer::OnKLDataResult(int cookie, int result) {
    OnRePullResult(cookie, result);
    Get<CPluginKLData>().OnQuoteReqResult(cookie, result);
}

// The intraday and K-line subscriptions of the market are pulled again, whether or not the state changed.
void CPluginQuoteServer::OnMarketStateChanged(int market, INT64 oldState, INT64 newState) {
    if (m_pQuoteData == nullptr) return;
    // When both states are equal the kept positions stay, so pushes go on where they stopped
    // instead of starting again.
    if (oldState != newState) {
        Get<CPluginPushTickerPrice>().ResetMarketState(market);
        Get<CPluginPushKLData>().ResetMarketState(market);
        Get<CPluginPushRTData>().ResetMarketState(market);
    }
    HostSubscribedItem* items = nullptr;
    int count = 0;
    // Socket 0 asks for the subscriptions of all connections. Should the same stock and kind be
    // listed for two of them, AddRePullItem keeps one entry.
    m_pQuoteData->GetSubscribedList(&items, &count, 0);
    for (int index = 0; items != nullptr && index < count; ++index) {
        const HostSubscribedItem& item = items[index];
        // The other kinds must stay out of the list, since PullAgain treats whatever is not
        // intraday data as a K-line kind.
        if (item.StockSubType != STOCK_SUB_RT_DATA && !IsKLineSubType(item.StockSubType)) continue;
        if (DescribeStock(*m_pQuoteData, item.StockID, 0).market == market)
            AddRePullItem(item.StockID, item.StockSubType);
    }
}

void CPluginQuoteServer::OnPushHeartBeat(SOCKET socket, INT64 timeStamp) {
    QuoteHeartBeatRow::Ret ret;
    // There is no request to copy the header members from, so they are set by hand.
    ret.Version = 1;
    ret.Protocol = QuoteHeartBeatRow::kProtocol;
    ret.TimeStamp = timeStamp;
    SendQuoteReply<QuoteHeartBeatRow::Codec>(this, socket, ret);
}

void CPluginQuoteServer::AddRePullItem(INT64 stockId, int stockSubType) {
    const auto known = std::find_if(m_rePullList.begin(), m_rePullList.end(), [&](const RePullItem& item) {
        return item.stockId == stockId && item.stockSubType == stockSubType;
    });
    if (known != m_rePullList.end()) {
        // An item already listed keeps its place and any pull it has outstanding, but its failures
        // are counted from zero again.
        known->failures = 0;
        return;
    }
    m_rePullList.push_back({stockId, stockSubType});
    EnsureRePullTick();
}

// A pull that failed, was refused or never came back is pulled again later; the third failure drops it.
void CPluginQuoteServer::OnRePullResult(int cookie, int result) {
    // A cookie of 0 marks an item with no pull outstanding. Looking for 0 would therefore match
    // the first item that is merely waiting and remove it or count a failure against it.
    if (cookie != 0) {
        const auto item = std::find_if(m_rePullList.begin(), m_rePullList.end(),
                                       [cookie](const RePullItem& entry) { return entry.cookie == cookie; });
        if (item != m_rePullList.end() && result == 0) {
            m_rePullList.erase(item);
        } else if (item != m_rePullList.end()) {
            CountRePullFailure(item);
        }
    }
    // Done for every result, matched or not: the tick stops once the list is empty and is
    // otherwise kept going.
    if (m_rePullList.empty()) {
        StopRePullTick();
    } else {
        EnsureRePullTick();
    }
}

// One pull outstanding at a time and at most one pull a tick. An item whose stock the host cannot describe
// makes no pull, so the tick goes on with the next item.
void CPluginQuoteServer::OnTimeEvent(int event) {
    // m_rePullTimerEvent is 0 while the tick is stopped, so a timer event that arrives late is
    // ignored.
    if (m_pQuoteData == nullptr || event == 0 || event != m_rePullTimerEvent) return;
    const auto outstanding = std::find_if(m_rePullList.begin(), m_rePullList.end(),
                                          [](const RePullItem& item) { return item.cookie != 0; });
    if (outstanding != m_rePullList.end()) {
        TimeOutRePull(*outstanding);
        return;
    }
    // The number of tries is fixed at the start, because an undescribed item moves to the back and
    // would come round again. With three such items the loop ends after three turns, each item
    // having been tried once.
    for (std::size_t tries = m_rePullList.size(); tries > 0 && !m_rePullList.empty(); --tries) {
        if (PullAgain(m_rePullList.front())) break;
    }
    // The last item may have left in the loop at its third failure, with no pull whose result
    // would stop the tick.
    if (m_rePullList.empty()) StopRePullTick();
}

void CPluginQuoteServer::TimeOutRePull(RePullItem& item) {
    // The pull times out on the tick after the limit: a limit of 3 would let three ticks pass and
    // act on the fourth.
    if (++item.ticks <= kRePullTimeoutTicks) return;
    item.ticks = 0;
    // The item must not be used after the calls below. They reach CountRePullFailure, which moves
    // or erases it, so the reference then names another entry or none.
    const int cookie = item.cookie;
    // The time-out takes the same path as a result from the host, so the failure is counted by
    // cookie and the request handler hears of it too.
    if (item.stockSubType == STOCK_SUB_RT_DATA) {
        OnRTDataResult(cookie, kPullFailedResult);
    } else {
        OnKLDataResult(cookie, kPullFailedResult);
    }
}

// True when a pull was asked for (accepted or not); the first item of the list is the one pulled.
bool CPluginQuoteServer::PullAgain(RePullItem& item) {
    const HostStock stock = DescribeStock(*m_pQuoteData, item.stockId, 0);
    if (!stock.described) {
        // OnTimeEvent passes the front of the list, so begin() is this very item. Calling this
        // with another item would count the failure against the wrong one.
        CountRePullFailure(m_rePullList.begin());
        return false;
    }
    int result = 0;
    if (item.stockSubType == STOCK_SUB_RT_DATA) {
        result = RequestRTData(&item.cookie, stock.code.c_str(), stock.market);
    } else {
        int klType = 0;
        // The conversion takes the offset within the K-line kinds, so STOCK_SUB_KL_FIRST itself
        // gives 0 and the kind after it 1.
        SubTypeToKLType(item.stockSubType - STOCK_SUB_KL_FIRST, klType);
        result = RequestKLData(&item.cookie, stock.code.c_str(), stock.market, klType);
    }
    // An accepted pull without a cookie counts as a failure too, because no result could ever be
    // matched to the item.
    if (result != 0 || item.cookie == 0) CountRePullFailure(m_rePullList.begin());
    return true;
}

// The item's pull is forgotten and it waits behind the others, or leaves at its third failure.
void CPluginQuoteServer::CountRePullFailure(std::vector<RePullItem>::iterator item) {
    item->cookie = 0;
    item->ticks = 0;
    // The count goes up before the test, so with a limit of 3 the first two failures send the item
    // to the back and the third erases it.
    if (++item->failures >= kRePullMaxFailures) {
        m_rePullList.erase(item);
    } else {
        // Moves the item to the end and keeps the order of the others: when A fails, A, B, C
        // becomes B, C, A. When the last item fails, nothing moves.
        std::rotate(item, item + 1, m_rePullList.end());
    }
}

void CPluginQuoteServer::EnsureRePullTick() {
    // Called for each new item and after results, so a tick that is already running is left alone.
    if (m_rePullTimerEvent != 0) return;
    // The window is created when first needed and stays when the tick stops, so a later start only
    // has to set the timer.
    if (m_timerWnd.GetSafeHwnd() == 0) {
        m_timerWnd.m_pTimerInterface = this;
        m_timerWnd.Create();
    }
    m_rePullTimerEvent = kRePullTimerEvent;
    m_timerWnd.StartTimer(kRePullTickMs, kRePullTimerEvent);
}

void CPluginQuoteServer::StopRePullTick() {
    // Only the timer ends here; clearing the event number lets EnsureRePullTick start it again.
    m_timerWnd.StopTimer(kRePullTimerEvent);
    m_rePullTimerEvent = 0;
}
