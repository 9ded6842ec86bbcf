#include "selvane/quote/PluginRTData.h"

#include "selvane/quote/HostItems.h"
#include "selvane/quote/PluginQuoteServer.h"

namespace {

constexpr int kValidStatus = 1;

}  // namespace

void CPluginRTData::OnQuoteReqResult(int cookie, int result) {
    if (result != 0) return;
    ForEachWaitingWithCookie(cookie, [this](const Key& key, const WaitingReq& waiting) {
        if (!ReadRTData(key, waiting.stockId)) return;
        QuoteData()->MarkRTDataRead(waiting.stockId);
        PostReplyReady();
    });
}

// Every request pulls; the first of a stock reads at once when the data is ready, else pulls once more
// (its record keeps that second cookie), and a refused pull answers it 400.
CPluginRTData::Next CPluginRTData::OnQueued(const Key& key, WaitingReq& waiting, bool first) {
    Pull(waiting);
    if (!first) return Next::Wait;
    if (!RequireSubscription(key, waiting.stockId, RTDataTraits::kStockSubType)) return Next::Done;
    if (QuoteData()->IsRTDataReady(waiting.stockId) != 0) {
        ReadRTData(key, waiting.stockId);
        return Next::AnswerSoon;
    }
    if (Pull(waiting) != 0) {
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
        Answer& answer = AnswerFor(key);
        answer.RTDataArr.resize(valid);
        for (std::size_t index = 0; index < valid; ++index)
            SetRTDataItem(answer.RTDataArr[index], *QuoteData(), stockId, records[index]);
        answer.Num = static_cast<std::int32_t>(valid);
    }
    QuoteData()->FreeRTData(records);
    return read;
}

int CPluginRTData::Pull(WaitingReq& waiting) {
    return Owner()->RequestRTData(&waiting.cookie, waiting.request.StockCode.c_str(), waiting.request.Market);
}

void CPluginRTData::ReplyReqData(const WaitingReq& waiting, const Answer& answer) {
    RTData_Ret ret = answer;
    StampReply(ret, waiting.request);
    SendReply(waiting, ret);
}
