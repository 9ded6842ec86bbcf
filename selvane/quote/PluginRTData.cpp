#include "selvane/quote/PluginRTData.h"

#include "selvane/quote/PluginQuoteServer.h"

namespace {

constexpr int kValidStatus = 1;

}  // namespace

void CPluginRTData::OnQuoteReqResult(int cookie, int result) {
    if (result != 0) return;
    ForEachWaitingWithCookie(cookie, [this](const Key& key, const Pending& pending) {
        if (!ReadRTData(key, pending.stockId)) return;
        QuoteData()->MarkRTDataRead(pending.stockId);
        PostReplyReady();
    });
}

// Every request pulls; the first of a stock reads at once when the data is ready, else pulls once more
// (its record keeps that second cookie), and a refused pull answers it 400.
CPluginRTData::Next CPluginRTData::OnQueued(const Key& key, Pending& pending, bool first) {
    Pull(pending);
    if (!first) return Next::Wait;
    if (!RequireSubscription(key, pending.stockId, RTDataTraits::kStockSubType)) return Next::Done;
    if (QuoteData()->IsRTDataReady(pending.stockId) != 0) {
        ReadRTData(key, pending.stockId);
        return Next::AnswerSoon;
    }
    if (Pull(pending) != 0) {
        FailKey(key, 400, errtext::kPullFailed);
        return Next::Done;
    }
    return Next::Wait;
}

bool CPluginRTData::ReadOnUpdate(const Key& key, INT64 stockId) {
    if (QuoteData()->IsRTDataReady(stockId) == 0) return false;
    ReadRTData(key, stockId);
    return true;
}

// The records up to the first one that is not valid, written over the items of the previous read (keeping
// their room); the host's array goes back to it in any case.
bool CPluginRTData::ReadRTData(const Key& key, INT64 stockId) {
    HostRTDataRecord* records = nullptr;
    int count = 0;
    const bool read = QuoteData()->GetRTData(stockId, &records, &count);
    if (read) {
        std::size_t valid = 0;
        while (records != nullptr && static_cast<int>(valid) < count && records[valid].Status == kValidStatus)
            ++valid;
        Cached& cached = CacheOf(key);
        cached.RTDataArr.resize(valid);
        for (std::size_t index = 0; index < valid; ++index)
            SetRTDataItem(cached.RTDataArr[index], *QuoteData(), stockId, records[index]);
        cached.Num = static_cast<std::int32_t>(valid);
    }
    QuoteData()->FreeRTData(records);
    return read;
}

int CPluginRTData::Pull(Pending& pending) {
    return Owner()->RequestRTData(&pending.cookie, pending.request.StockCode.c_str(), pending.request.Market);
}

void CPluginRTData::ReplyReqData(const Pending& pending, const Cached& cached) {
    RTData_Ret ret = cached;
    StampReply(ret, pending.request);
    SendReply(pending, ret);
}
