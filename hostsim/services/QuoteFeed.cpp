/*
 * Translates market events into calls on the plug-in's quote interfaces, picking the method from
 * the kind of data or answer. Each handler fetches the callback pointer it needs from the shared
 * PluginCallbacks at the time of the event, so attaching or detaching a plug-in takes effect
 * without telling the feed; with a null pointer the event is dropped and not recorded. Otherwise
 * the call is noted first, with its arguments in the callback's own order, and then made. Answers
 * that carry records convert them into local arrays beforehand.
 */
#include "hostsim/services/QuoteFeed.h"

#include "hostsim/market/KLineKinds.h"
#include "hostsim/market/MarketRecords.h"
#include "hostsim/recording/CallNote.h"
#include "hostsim/services/HostKLItem.h"
#include "hostsim/services/HostRecordsOf.h"

namespace hostsim {

void QuoteFeed::OnDataMoved(INT64 stockId, int kind) {
    IQuoteInfoCallback* info = m_callbacks.quoteInfo;
    if (info == nullptr) {
        return;
    }
    switch (kind) {
        case SUB_BASIC_PRICE:
            NoteCall(m_recorder, "IQuoteInfoCallback::OnBasicPriceUpdate", {stockId});
            info->OnBasicPriceUpdate(stockId);
            return;
        case SUB_GEAR_PRICE:
            NoteCall(m_recorder, "IQuoteInfoCallback::OnGearPriceUpdate", {stockId});
            info->OnGearPriceUpdate(stockId);
            return;
        case SUB_RT_DATA:
            NoteCall(m_recorder, "IQuoteInfoCallback::OnRTDataUpdate", {stockId});
            info->OnRTDataUpdate(stockId);
            return;
        case SUB_BROKER_QUEUE:
            NoteCall(m_recorder, "IQuoteInfoCallback::OnBrokerQueueUpdate", {stockId});
            info->OnBrokerQueueUpdate(stockId);
            return;
        default:
            break;
    }
    // Kinds without a case above are looked up as K-line subscriptions; a negative index means no
    // callback is made. The plug-in is told the K-line type from the table here, whereas
    // OnPushKLData gets the subscription kind itself.
    const int index = KLineKindIndexOfSub(kind);
    if (index >= 0) {
        const int klType = kKLineKinds[static_cast<std::size_t>(index)].klType;
        NoteCall(m_recorder, "IQuoteInfoCallback::OnKLDataUpdate", {stockId, klType});
        info->OnKLDataUpdate(stockId, klType);
    }
}

// The push types are numbered as the subscription kinds; every K-line kind has the one K-line push, which
// is told the kind.
void QuoteFeed::OnPushDue(SOCKET socket, INT64 stockId, int pushType) {
    IQuoteInfoCallback* info = m_callbacks.quoteInfo;
    if (info == nullptr) {
        return;
    }
    switch (pushType) {
        case SUB_BASIC_PRICE:
            NoteCall(m_recorder, "IQuoteInfoCallback::OnPushBatchBasic", {stockId, socket});
            info->OnPushBatchBasic(stockId, socket);
            return;
        case SUB_GEAR_PRICE:
            NoteCall(m_recorder, "IQuoteInfoCallback::OnPushGearPrice", {stockId, socket});
            info->OnPushGearPrice(stockId, socket);
            return;
        case SUB_TICKER:
            NoteCall(m_recorder, "IQuoteInfoCallback::OnPushTickerPrice", {stockId, socket});
            info->OnPushTickerPrice(stockId, socket);
            return;
        case SUB_RT_DATA:
            NoteCall(m_recorder, "IQuoteInfoCallback::OnPushRTData", {stockId, socket});
            info->OnPushRTData(stockId, socket);
            return;
        case SUB_BROKER_QUEUE:
            NoteCall(m_recorder, "IQuoteInfoCallback::OnPushBrokerQueue", {stockId, socket});
            info->OnPushBrokerQueue(stockId, socket);
            return;
        default:
            break;
    }
    // Both ends of the range count as K-line pushes; a type outside it that has no case above is
    // dropped without a record.
    if (pushType >= SUB_KL_FIRST && pushType <= SUB_KL_LAST) {
        NoteCall(m_recorder, "IQuoteInfoCallback::OnPushKLData", {stockId, socket, pushType});
        info->OnPushKLData(stockId, socket, pushType);
    }
}

void QuoteFeed::OnMarketStateChanged(int market, int oldState, int newState) {
    if (IQuoteInfoCallback* info = m_callbacks.quoteInfo) {
        NoteCall(m_recorder, "IQuoteInfoCallback::OnMarketStateChanged", {market, oldState, newState});
        info->OnMarketStateChanged(market, oldState, newState);
    }
}

void QuoteFeed::OnHeartbeat(SOCKET socket, INT64 timeStamp) {
    if (IQuoteInfoCallback* info = m_callbacks.quoteInfo) {
        NoteCall(m_recorder, "IQuoteInfoCallback::OnPushHeartBeat", {socket, timeStamp});
        info->OnPushHeartBeat(socket, timeStamp);
    }
}

// Answers are spread over two interfaces: plate lists go to IQuoteInfoCallback, the rest to
// IQuoteKLCallback. The plate kinds are therefore sorted out before the quoteKL check, so they
// still arrive when the plug-in gave no K-line callback object.
void QuoteFeed::OnPullAnswered(PullKind kind, int cookie, int result) {
    if (kind == PullKind::PlatesetIDs || kind == PullKind::PlateSubIDs) {
        OnPlateListAnswered(kind, cookie, result);
        return;
    }
    IQuoteKLCallback* kl = m_callbacks.quoteKL;
    if (kl == nullptr) {
        return;
    }
    if (kind == PullKind::RTData) {
        NoteCall(m_recorder, "IQuoteKLCallback::OnRTDataResult", {cookie, result});
        kl->OnRTDataResult(cookie, result);
    } else {
        // Reached by every pull kind not handled above, so a new kind would be reported as K-line
        // data unless it gets its own branch.
        NoteCall(m_recorder, "IQuoteKLCallback::OnKLDataResult", {cookie, result});
        kl->OnKLDataResult(cookie, result);
    }
}

void QuoteFeed::OnKLPointsAnswered(int cookie, const std::vector<HistoryBar>& bars) {
    IQuoteInfoCallback* info = m_callbacks.quoteInfo;
    if (info == nullptr) {
        return;
    }
    // The items live only until this method returns, so the pointer passed on is good for the
    // duration of the callback and no longer.
    std::vector<HostKLItem> items;
    items.reserve(bars.size());
    for (const HistoryBar& bar : bars) {
        items.push_back(ToHostKLItem(bar));
    }
    const int count = static_cast<int>(items.size());
    NoteCall(m_recorder, "IQuoteInfoCallback::OnHisKLPointsResult", {cookie, count});
    // No bars still means an answer: the plug-in gets the cookie with a null pointer and a count
    // of 0.
    info->OnHisKLPointsResult(cookie, items.empty() ? nullptr : items.data(), count);
}

void QuoteFeed::OnPlateListAnswered(PullKind kind, int cookie, int result) {
    IQuoteInfoCallback* info = m_callbacks.quoteInfo;
    if (info == nullptr) {
        return;
    }
    // These two callbacks take the result before the cookie, the reverse of the pull callbacks on
    // IQuoteKLCallback. Both are plain ints here, so the compiler would not notice a swap.
    if (kind == PullKind::PlatesetIDs) {
        NoteCall(m_recorder, "IQuoteInfoCallback::OnPlatesetIDsResult", {result, cookie});
        info->OnPlatesetIDsResult(result, cookie);
    } else {
        NoteCall(m_recorder, "IQuoteInfoCallback::OnPlateSubIDsResult", {result, cookie});
        info->OnPlateSubIDsResult(result, cookie);
    }
}

void QuoteFeed::OnSnapshotAnswered(int cookie, const std::vector<SnapshotRecord>& records) {
    IQuoteInfoCallback* info = m_callbacks.quoteInfo;
    if (info == nullptr) {
        return;
    }
    std::vector<HostSnapshotRecord> host;
    host.reserve(records.size());
    for (const SnapshotRecord& record : records) {
        // Unknown stocks are converted too, so the count equals the number of records the market
        // answered with, and each failure shows in its own RetErrCode.
        host.push_back(HostSnapshotOf(record));
    }
    NoteCall(m_recorder, "IQuoteInfoCallback::OnSnapshotResult",
             {cookie, static_cast<long long>(host.size())});
    info->OnSnapshotResult(cookie, host.empty() ? nullptr : host.data(), static_cast<int>(host.size()));
}

}  // namespace hostsim
