/*
 * Takes the plug-in's subscriptions and data requests, passes valid ones to the simulated market
 * and answers with the host's result codes. The interface methods note the call before any check,
 * so refused calls are recorded too. Subscribe, Pull and FetchPlateList are the shared paths
 * behind them and make no notes themselves. Checks run in a fixed order, with a wrong plug-in GUID
 * ahead of bad parameters and those ahead of refused pulls, so the code returned names the first
 * check that failed. A data request returns a cookie, not the data.
 */
#include "hostsim/services/SimQuoteRequest.h"

#include <vector>

#include "hostsim/market/KLineKinds.h"
#include "hostsim/recording/CallNote.h"
#include "hostsim/services/HostResults.h"
#include "selvane/hostapi/HostConstants.h"

namespace hostsim {

// The market numbers subscription kinds as the host's API does.
constexpr bool SameNumber(int market, int host) {
    // The int parameters let constants of differing types be compared as plain numbers.
    return market == host;
}
// The kinds go to the market without translation, so a number changed on one side alone would
// subscribe to the wrong data; these checks stop the build instead.
static_assert(SameNumber(SUB_BASIC_PRICE, STOCK_SUB_BASIC_PRICE) &&
              SameNumber(SUB_GEAR_PRICE, STOCK_SUB_GEAR_PRICE) && SameNumber(SUB_NONE, STOCK_SUB_NONE) &&
              SameNumber(SUB_TICKER, STOCK_SUB_TICKER) && SameNumber(SUB_RT_DATA, STOCK_SUB_RT_DATA) &&
              SameNumber(SUB_KL_FIRST, STOCK_SUB_KL_FIRST) && SameNumber(SUB_KL_LAST, STOCK_SUB_KL_LAST) &&
              SameNumber(SUB_BROKER_QUEUE, STOCK_SUB_BROKER_QUEUE));
static_assert(SameNumber(PULL_DONE, HOST_OK) && SameNumber(PULL_NOT_FOUND, HOST_CODE_NOT_FOUND));

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// result. Until it gets a case, such a result would come out as HOST_OK.
int ToHostResult(SubscribeResult result) {
    switch (result) {
        case SubscribeResult::LimitReached:
            return HOST_LIMIT_REACHED;
        case SubscribeResult::TooYoung:
            return HOST_TOO_YOUNG;
        case SubscribeResult::Done:
            break;
    }
    return HOST_OK;
}

// A null GUID counts as a wrong plug-in, not as a bad parameter.
bool IsThePlugin(const GUID* plugin) {
    return plugin != nullptr && *plugin == PLUGIN_GUID_SELVANE;
}

}  // namespace

SimQuoteRequest::SimQuoteRequest(SimMarket& market, CallRecorder& recorder, bool refusePulls)
    : m_market(market), m_recorder(recorder), m_refusePulls(refusePulls) {}

void SimQuoteRequest::NotifySocketClosed(const GUID* plugin, SOCKET socket) {
    NoteCall(m_recorder, "IHostQuoteRequest::NotifySocketClosed", {socket}, plugin);
    // A notice under another GUID is recorded but leaves the market's connections as they are.
    if (IsThePlugin(plugin)) {
        m_market.ConnectionClosed(socket);
    }
}

int SimQuoteRequest::Subscribe(const GUID* plugin, const wchar_t* code, int market, bool subscribe, int kind,
                               SOCKET socket) {
    if (!IsThePlugin(plugin)) {
        return HOST_WRONG_PLUGIN;
    }
    if (socket <= 0) {
        return HOST_BAD_PARAMETER;
    }
    // A null code is answered like an unknown one, with HOST_CODE_NOT_FOUND, and never reaches the
    // lookup.
    const SimStock* stock = code == nullptr ? nullptr : m_market.Universe().FindByCode(market, code);
    if (stock == nullptr) {
        return HOST_CODE_NOT_FOUND;
    }
    // Both branches yield a SubscribeResult, so one mapping serves subscribing and unsubscribing.
    return ToHostResult(subscribe ? m_market.Subscribe(socket, stock->id, kind)
                                  : m_market.Unsubscribe(socket, stock->id, kind));
}

int SimQuoteRequest::SubscribeBasicPrice(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                         SOCKET socket) {
    NoteCall(m_recorder, "IHostQuoteRequest::SubscribeBasicPrice", {market, subscribe ? 1 : 0, socket},
             plugin, code);
    return Subscribe(plugin, code, market, subscribe, SUB_BASIC_PRICE, socket);
}

int SimQuoteRequest::SubscribeGearPrice(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                        SOCKET socket) {
    NoteCall(m_recorder, "IHostQuoteRequest::SubscribeGearPrice", {market, subscribe ? 1 : 0, socket}, plugin,
             code);
    return Subscribe(plugin, code, market, subscribe, SUB_GEAR_PRICE, socket);
}

int SimQuoteRequest::SubscribeTicker(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                     SOCKET socket) {
    NoteCall(m_recorder, "IHostQuoteRequest::SubscribeTicker", {market, subscribe ? 1 : 0, socket}, plugin,
             code);
    return Subscribe(plugin, code, market, subscribe, SUB_TICKER, socket);
}

int SimQuoteRequest::SubscribeRTData(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                     SOCKET socket) {
    NoteCall(m_recorder, "IHostQuoteRequest::SubscribeRTData", {market, subscribe ? 1 : 0, socket}, plugin,
             code);
    return Subscribe(plugin, code, market, subscribe, SUB_RT_DATA, socket);
}

int SimQuoteRequest::SubscribeKLData(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                     int stockSubType, SOCKET socket) {
    NoteCall(m_recorder, "IHostQuoteRequest::SubscribeKLData",
             {market, subscribe ? 1 : 0, stockSubType, socket}, plugin, code);
    // Subscribe does not check the kind, so a number outside the K-line range has to be stopped
    // here; otherwise this call could subscribe to ticks or a broker queue.
    if (stockSubType < SUB_KL_FIRST || stockSubType > SUB_KL_LAST) {
        // Looks at the GUID first to keep the common order: a stranger with a bad kind gets
        // HOST_WRONG_PLUGIN, as it would from Subscribe.
        return IsThePlugin(plugin) ? HOST_BAD_PARAMETER : HOST_WRONG_PLUGIN;
    }
    return Subscribe(plugin, code, market, subscribe, stockSubType, socket);
}

int SimQuoteRequest::SubscribeBrokerQueue(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                          SOCKET socket) {
    NoteCall(m_recorder, "IHostQuoteRequest::SubscribeBrokerQueue", {market, subscribe ? 1 : 0, socket},
             plugin, code);
    return Subscribe(plugin, code, market, subscribe, SUB_BROKER_QUEUE, socket);
}

// A klType of 0 selects intraday data and other values name a K-line kind. *cookie is written only
// when the result is HOST_OK.
int SimQuoteRequest::Pull(const GUID* plugin, int* cookie, const wchar_t* code, int market, int klType) {
    if (!IsThePlugin(plugin)) {
        return HOST_WRONG_PLUGIN;
    }
    // 0 has to bypass the K-line check, since it stands for intraday data here and not for a
    // K-line kind.
    if (cookie == nullptr || (klType != 0 && KLineKindIndex(klType) < 0)) {
        return HOST_BAD_PARAMETER;
    }
    // Comes after the parameter check and before the code lookup, so a host that refuses pulls
    // answers HOST_NOT_ALLOWED even for an unknown code.
    if (m_refusePulls) {
        return HOST_NOT_ALLOWED;
    }
    const SimStock* stock = code == nullptr ? nullptr : m_market.Universe().FindByCode(market, code);
    if (stock == nullptr) {
        return HOST_CODE_NOT_FOUND;
    }
    *cookie = klType == 0 ? m_market.RequestRTData(stock->id) : m_market.RequestKLData(stock->id, klType);
    return HOST_OK;
}

int SimQuoteRequest::RequestRTData(const GUID* plugin, int* cookie, const wchar_t* code, int market) {
    NoteCall(m_recorder, "IHostQuoteRequest::RequestRTData", {market}, plugin, code);
    return Pull(plugin, cookie, code, market, 0);
}

int SimQuoteRequest::RequestKLData(const GUID* plugin, int* cookie, const wchar_t* code, int market,
                                   int klType) {
    NoteCall(m_recorder, "IHostQuoteRequest::RequestKLData", {market, klType}, plugin, code);
    // Pull would take 0 as a request for intraday data, so it must be turned away before it gets
    // there.
    if (klType == 0) {
        return IsThePlugin(plugin) ? HOST_BAD_PARAMETER : HOST_WRONG_PLUGIN;
    }
    return Pull(plugin, cookie, code, market, klType);
}

int SimQuoteRequest::RequestSnapshot(const GUID* plugin, const INT64* stockIds, int count, int* cookie) {
    NoteCall(m_recorder, "IHostQuoteRequest::RequestSnapshot", {count}, plugin);
    if (!IsThePlugin(plugin)) {
        return HOST_WRONG_PLUGIN;
    }
    if (cookie == nullptr || stockIds == nullptr || count <= 0) {
        return HOST_BAD_PARAMETER;
    }
    if (m_refusePulls) {
        return HOST_NOT_ALLOWED;
    }
    // The ids are copied into a vector, so the plug-in may release its array once the call
    // returns. count is positive here, which makes the range valid.
    const int given = m_market.RequestSnapshot(std::vector<INT64>(stockIds, stockIds + count));
    // With m_cookieless set the request is still made and still answered with HOST_OK, but *cookie
    // keeps the caller's value. FetchPlateList does the same; Pull and RequestHisKLPoints do not
    // look at the flag.
    if (!m_cookieless) {
        *cookie = given;
    }
    return HOST_OK;
}

void SimQuoteRequest::CancelSnapshot(int cookie) {
    NoteCall(m_recorder, "IHostQuoteRequest::CancelSnapshot", {cookie});
    m_market.CancelSnapshot(cookie);
}

// Serves both plate requests, which differ only in the kind that tells the market how to read
// groupId.
int SimQuoteRequest::FetchPlateList(const GUID* plugin, PullKind kind, INT64 groupId, int* cookie) {
    if (!IsThePlugin(plugin)) {
        return HOST_WRONG_PLUGIN;
    }
    if (cookie == nullptr) {
        return HOST_BAD_PARAMETER;
    }
    if (m_refusePulls) {
        return HOST_NOT_ALLOWED;
    }
    const int given = m_market.RequestPlateList(kind, groupId);
    if (!m_cookieless) {
        *cookie = given;
    }
    return HOST_OK;
}

int SimQuoteRequest::RequestPlatesetIDs(const GUID* plugin, INT64 platesetId, int* cookie) {
    NoteCall(m_recorder, "IHostQuoteRequest::RequestPlatesetIDs", {platesetId}, plugin);
    return FetchPlateList(plugin, PullKind::PlatesetIDs, platesetId, cookie);
}

int SimQuoteRequest::RequestPlateSubIDs(const GUID* plugin, INT64 plateId, int* cookie) {
    NoteCall(m_recorder, "IHostQuoteRequest::RequestPlateSubIDs", {plateId}, plugin);
    return FetchPlateList(plugin, PullKind::PlateSubIDs, plateId, cookie);
}

// The password digest is neither recorded nor kept.
void SimQuoteRequest::SwitchUser(INT64 userId, const char*) {
    // The record entry is the only effect; the market is not told of the new user.
    NoteCall(m_recorder, "IHostQuoteRequest::SwitchUser", {userId});
}

int SimQuoteRequest::RequestHisKLPoints(const GUID* plugin, const INT64* stockIds, int stockCount,
                                        const wchar_t* const* timePoints, int timePointCount, int klType,
                                        int rehabType, int noDataMode, int maxKLNum, int* cookie) {
    NoteCall(m_recorder, "IHostQuoteRequest::RequestHisKLPoints",
             {stockCount, timePointCount, klType, rehabType, noDataMode, maxKLNum}, plugin);
    if (!IsThePlugin(plugin)) {
        return HOST_WRONG_PLUGIN;
    }
    // An empty stock list is allowed, even with a null pointer, but at least one time point is
    // required. The rehab check takes REHAB_NONE and REHAB_BACKWARD as the ends of the valid
    // range.
    if (cookie == nullptr || stockCount < 0 || (stockCount > 0 && stockIds == nullptr) ||
        timePointCount <= 0 || timePoints == nullptr || KLineKindIndex(klType) < 0 ||
        rehabType < REHAB_NONE || rehabType > REHAB_BACKWARD) {
        return HOST_BAD_PARAMETER;
    }
    if (m_refusePulls) {
        return HOST_NOT_ALLOWED;
    }
    KLPointsQuery query;
    // With zero stocks both ends of the range are equal, so the list is simply left empty.
    query.stockIds.assign(stockIds, stockIds + stockCount);
    for (int i = 0; i < timePointCount; ++i) {
        // A null entry becomes an empty text instead of being skipped, so points[i] still belongs
        // to timePoints[i].
        query.points.emplace_back(timePoints[i] == nullptr ? L"" : timePoints[i]);
    }
    query.klType = klType;
    query.rehabType = rehabType;
    // This mode and the maximum count below are passed on as given; what their values mean is
    // decided by the market.
    query.noDataMode = noDataMode;
    query.maxCount = maxKLNum;
    *cookie = m_market.RequestKLPoints(std::move(query));
    return HOST_OK;
}

}  // namespace hostsim
