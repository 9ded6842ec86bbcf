#include "selvane/quote/PluginGearPrice.h"

#include <algorithm>

bool CPluginGearPrice::ReadOnUpdate(const Key& key, INT64 stockId) {
    return ReadGears(CacheOf(key), stockId);
}

// A failed read leaves the entry's list as it was.
bool CPluginGearPrice::ReadGears(Cached& entry, INT64 stockId) {
    HostGearRecord gears[HOST_GEAR_COUNT] = {};
    if (!QuoteData()->GetGearPrice(stockId, gears, HOST_GEAR_COUNT)) return false;
    entry.GearArr.clear();
    for (const HostGearRecord& gear : gears) {
        entry.GearArr.push_back(GearItemOf(gear));
    }
    return true;
}

// The first Num levels (a negative Num counts as 0), without those whose two prices are both 0.
bool CPluginGearPrice::WriteReplyText(const Pending& pending, const Cached& cached, std::string& text) {
    GearPrice_Ret ret;
    StampReply(ret, pending.request);
    const std::size_t wanted = static_cast<std::size_t>(std::max(pending.request.Num, 0));
    const std::size_t kept = std::min(wanted, cached.GearArr.size());
    ret.GearArr.reserve(kept);
    for (std::size_t level = 0; level < kept; ++level) {
        const GearPrice_GearArrItem& gear = cached.GearArr[level];
        if (gear.BuyPrice != 0 || gear.SellPrice != 0) ret.GearArr.push_back(gear);
    }
    Codec codec(nullptr, &ret);
    return WriteCodecReply(ret.Protocol, codec, text);
}
