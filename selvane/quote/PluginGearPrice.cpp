#include "selvane/quote/PluginGearPrice.h"

#include <algorithm>

#include "selvane/quote/HostItems.h"

bool CPluginGearPrice::ReadOnUpdate(const Key& key, INT64 stockId) {
    return ReadGears(AnswerFor(key), stockId);
}

// A failed read leaves the entry's list as it was.
bool CPluginGearPrice::ReadGears(Answer& entry, INT64 stockId) {
    HostGearRecord gears[HOST_GEAR_COUNT] = {};
    if (!QuoteData()->GetGearPrice(stockId, gears, HOST_GEAR_COUNT)) return false;
    entry.GearArr.clear();
    for (const HostGearRecord& gear : gears) {
        entry.GearArr.push_back(GearItemOf(gear));
    }
    return true;
}

// The first Num levels (a negative Num counts as 0), without those whose two prices are both 0. Equal
// requests in a row get the one text written for the first of them.
void CPluginGearPrice::ReplyReqData(const WaitingReq& waiting, const Answer& answer) {
    GearPrice_Ret reply;
    StampReply(reply, waiting.request);
    const std::size_t wanted = static_cast<std::size_t>(std::max(waiting.request.Num, 0));
    const std::size_t kept = std::min(wanted, answer.GearArr.size());
    reply.GearArr.reserve(kept);
    for (std::size_t level = 0; level < kept; ++level) {
        const GearPrice_GearArrItem& gear = answer.GearArr[level];
        if (gear.BuyPrice != 0 || gear.SellPrice != 0) reply.GearArr.push_back(gear);
    }
    SendKeptReply(waiting, reply);
}
