#include "selvane/quote/PluginKLData.h"

#include <algorithm>

#include "selvane/quote/HostItems.h"
#include "selvane/quote/PluginQuoteServer.h"
#include "selvane/quote/QuoteSubTypes.h"

namespace {

constexpr std::int32_t kRehabTypes[] = {0, 1, 2};
constexpr std::uint32_t kMaxRehabType = 2;

}  // namespace

const KLData_Ret* KLDataByRehab::Find(std::int32_t rehabType) const {
    const auto index = static_cast<std::uint32_t>(rehabType);
    return index < kRehabTypes && m_present[index] ? &m_entries[index] : nullptr;
}

KLData_Ret& KLDataByRehab::Enter(std::int32_t rehabType) {
    m_present[static_cast<std::size_t>(rehabType)] = true;
    return m_entries[static_cast<std::size_t>(rehabType)];
}

void KLDataByRehab::Drop(std::int32_t rehabType) {
    m_present[static_cast<std::size_t>(rehabType)] = false;
}

void CPluginKLData::OnQuoteDataUpdate(CPluginQuoteServer*, INT64 stockId, int klType) {
    const int stockSubType = KLTypeToSubType(klType);
    if (stockSubType != 0) RefreshWatched({stockId, klType}, stockId, stockSubType);
}

void CPluginKLData::OnQuoteReqResult(int cookie, int result) {
    if (result != 0) return;
    ForEachWaitingWithCookie(cookie, [this](const Key& key, const WaitingReq&) {
        if (ReadOnUpdate(key, key.first)) PostReplyReady();
    });
}

// Checked after the stock: KLType 1-9 but not 5, RehabType 0-2, Num 1-1000.
QuoteError CPluginKLData::CheckRequest(const Req& req) {
    const bool valid = KLTypeToSubType(req.KLType) != 0 &&
                       static_cast<std::uint32_t>(req.RehabType) <= kMaxRehabType && req.Num >= 1 &&
                       req.Num <= KLDataTraits::kMaxNum;
    return valid ? QuoteError{} : QuoteError{404, errtext::kBadParameters};
}

// Only the first request of a key asks the host; the others are answered with it.
CPluginKLData::Next CPluginKLData::OnQueued(const Key& key, WaitingReq& waiting, bool first) {
    if (!first) return Next::Wait;
    const Req& req = waiting.request;
    if (!RequireSubscription(key, waiting.stockId, KLTypeToSubType(req.KLType))) return Next::Done;
    if (QuoteData()->IsKLDataReady(waiting.stockId, req.KLType) != 0) {
        ReadAllAdjustments(key, &req);
        return Next::AnswerSoon;
    }
    if (Owner()->RequestKLData(&waiting.cookie, req.StockCode.c_str(), req.Market, req.KLType) != 0) {
        FailKey(key, 400, errtext::kPullFailed);
        return Next::Done;
    }
    return Next::Wait;
}

bool CPluginKLData::ReadOnUpdate(const Key& key, INT64 stockId) {
    if (QuoteData()->IsKLDataReady(stockId, key.second) == 0) return false;
    ReadAllAdjustments(key, nullptr);
    QuoteData()->MarkKLDataRead(stockId, key.second);
    return true;
}

// Each adjustment the host can read gets its entry, the others have none; cause is the request that made
// the read (none for an update), whose Market and StockCode the entries keep. The host's arrays go back to
// it in any case. An entry's items are written over those of the previous read, keeping their room.
void CPluginKLData::ReadAllAdjustments(const Key& key, const Req* cause) {
    Answer& byRehab = AnswerFor(key);
    for (const std::int32_t rehabType : kRehabTypes) {
        HostKLDataRecord* records = nullptr;
        int count = 0;
        if (!QuoteData()->GetKLData(key.first, &records, &count, key.second, rehabType)) {
            byRehab.Drop(rehabType);
            QuoteData()->FreeKLData(records);
            continue;
        }
        KLData_Ret& entry = byRehab.Enter(rehabType);
        entry.RehabType = rehabType;
        entry.KLType = key.second;
        entry.Market = cause != nullptr ? cause->Market : 0;
        if (cause != nullptr) {
            entry.StockCode = cause->StockCode;
        } else {
            entry.StockCode.clear();
        }
        entry.KLDataArr.resize(records != nullptr ? static_cast<std::size_t>(std::max(count, 0)) : 0);
        for (std::size_t index = 0; index < entry.KLDataArr.size(); ++index) {
            SetKLineItem(entry.KLDataArr[index], *QuoteData(), key.first, records[index]);
        }
        QuoteData()->FreeKLData(records);
    }
}

// The request's own adjustment, cut to its last Num K-lines; 400 when the host could not read that one.
void CPluginKLData::ReplyReqData(const WaitingReq& waiting, const Answer& answer) {
    const Req& req = waiting.request;
    const KLData_Ret* entry = answer.Find(req.RehabType);
    if (entry == nullptr) {
        ReplyReqError(waiting, 400, errtext::kDataReadFailed);
        return;
    }
    KLData_Ret ret;
    StampReply(ret, req);
    ret.RehabType = req.RehabType;
    ret.KLType = req.KLType;
    const auto& lines = entry->KLDataArr;
    const std::size_t kept = std::min(lines.size(), static_cast<std::size_t>(req.Num));
    ret.KLDataArr.assign(lines.end() - static_cast<std::ptrdiff_t>(kept), lines.end());
    SendReply(waiting, ret);
}
