#include "selvane/quote/PluginPlates.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "selvane/quote/HostItems.h"
#include "selvane/quote/PluginQuoteServer.h"

namespace {

constexpr INT64 kNoPlateset = 0;
constexpr int kPlateClasses = 4;

// Plate-set id by market (1-6) and PlateClass (0-3). Markets 3 and 4 share a row, 5 and 6 use market 1's;
// -1 is an id like the others.
constexpr INT64 kPlatesets[][kPlateClasses] = {
    {9700009, 9700000, -1, 9700001},      {9700309, 9700300, -1, 9700301},
    {9700609, 9700600, 9700602, 9700601}, {9700609, 9700600, 9700602, 9700601},
    {9700009, 9700000, -1, 9700001},      {9700009, 9700000, -1, 9700001},
};

INT64 GetPlatesetID(std::int32_t market, std::int32_t plateClass) {
    if (market < 1 || market > static_cast<std::int32_t>(std::size(kPlatesets)) || plateClass < 0 ||
        plateClass >= kPlateClasses)
        return kNoPlateset;
    return kPlatesets[market - 1][plateClass];
}

}  // namespace

template <class Traits>
bool CPlateMembers<Traits>::PrepareRequest(WaitingReq& waiting) {
    waiting.stockId = GroupOf(waiting.request);
    if (waiting.stockId != 0) return true;
    this->ReplyReqError(waiting, 402, Traits::kUnknownGroup);
    return false;
}

template <class Traits>
bool CPlateMembers<Traits>::CanRead(INT64 groupId) {
    int count = 0;
    return (this->QuoteData()->*Traits::kList)(groupId, nullptr, &count);
}

// A list the host holds already is answered on the event 368; otherwise the host fetches it.
template <class Traits>
auto CPlateMembers<Traits>::OnQueued(const Key& key, WaitingReq& waiting, bool) -> Next {
    if (CanRead(waiting.stockId)) return Next::AnswerSoon;
    if (Fetch(&waiting.cookie, waiting.stockId) != 0) {
        this->FailKey(key, 400, errtext::kPullFailed);
        return Next::Done;
    }
    return Next::Wait;
}

// Only the request whose fetch failed is answered; a fetch that succeeded lets every pass read.
template <class Traits>
void CPlateMembers<Traits>::OnQuoteReqResult(int result, int cookie) {
    if (result == 0) {
        this->ReplyAllReadyReq();
        return;
    }
    std::optional<Key> failed;
    this->ForEachWaitingWithCookie(cookie, [&](const Key& key, const WaitingReq&) {
        if (!failed) failed = key;
    });
    if (failed) this->FailKey(*failed, 400, errtext::kFetchFailed);
}

// The second read gets a zeroed buffer and is read no further than both the buffer and its own count.
template <class Traits>
bool CPlateMembers<Traits>::ReadForPass(const Key& key, const WaitingReq& waiting) {
    IHostQuoteData& quoteData = *this->QuoteData();
    int count = 0;
    if (!(quoteData.*Traits::kList)(waiting.stockId, nullptr, &count)) return false;
    std::vector<INT64> ids(static_cast<std::size_t>(std::max(count, 0)), 0);
    if (!ids.empty()) {
        int returned = count;
        (quoteData.*Traits::kList)(waiting.stockId, ids.data(), &returned);
        ids.resize(std::min(ids.size(), static_cast<std::size_t>(std::max(returned, 0))));
    }
    Answer& reply = this->AnswerFor(key);
    CopyPlainMembers(reply, waiting.request);
    for (const INT64 id : ids) AddMember(reply, id);
    return true;
}

template <class Traits>
void CPlateMembers<Traits>::OnTimedOut(const WaitingReq& waiting) {
    const std::string line = "req timeout, cookie=" + std::to_string(waiting.cookie);
    platform::OutputDebugString(line.c_str());
}

using PlatesetIDs = CPlateMembers<PlatesetIDsTraits>;
using PlateSubIDs = CPlateMembers<PlateSubIDsTraits>;

template <>
INT64 PlatesetIDs::GroupOf(const Req& req) {
    return GetPlatesetID(req.Market, req.PlateClass);
}

template <>
void PlatesetIDs::CopyPlainMembers(Answer& reply, const Req& req) {
    reply.PlateClass = req.PlateClass;
    reply.Market = req.Market;
}

template <>
int PlatesetIDs::Fetch(int* cookie, INT64 groupId) {
    return Owner()->RequestPlatesetIDs(cookie, groupId);
}

// A plate the host cannot describe is left out.
template <>
void PlatesetIDs::AddMember(Answer& reply, INT64 id) {
    const HostStock plate = DescribeStock(*QuoteData(), id, 0);
    if (!plate.described) return;
    reply.PlatesetIDsArr.push_back(
        {.Market = plate.market, .StockCode = plate.code, .StockName = plate.name, .StockID = id});
}

template <>
INT64 PlateSubIDs::GroupOf(const Req& req) {
    return CStockIDCache::GetStockID(req.StockCode.c_str(), req.Market);
}

template <>
void PlateSubIDs::CopyPlainMembers(Answer& reply, const Req& req) {
    reply.Market = req.Market;
    reply.StockCode = req.StockCode;
}

template <>
int PlateSubIDs::Fetch(int* cookie, INT64 groupId) {
    return Owner()->RequestPlateSubIDs(cookie, groupId);
}

// A stock the host cannot describe is left out; its underlying, when it has one, is described as well.
template <>
void PlateSubIDs::AddMember(Answer& reply, INT64 id) {
    const HostStock stock = DescribeStock(*QuoteData(), id, 0);
    if (!stock.described) return;
    StockList_BasicInfoArrItem& item = reply.PlateSubIDsArr.emplace_back();
    item.Market = stock.market;
    item.StockCode = stock.code;
    item.StockName = stock.name;
    item.LotSize = stock.lotSize;
    item.StockType = stock.stockType;
    item.StockChildType = stock.childType;
    if (stock.ownerId != 0) {
        const HostStock owner = DescribeStock(*QuoteData(), stock.ownerId, 0);
        item.OwnerStockCode = owner.code;
        item.OwnerMarketType = owner.market;
    }
}

template class CPlateMembers<PlatesetIDsTraits>;
template class CPlateMembers<PlateSubIDsTraits>;
