/*
 * Translates the simulated market's own records field by field into the structs the host hands
 * out. Each function starts from a value-initialised record, so a field it does not set keeps its
 * initial value. Snapshots arrive as scaled integers and are divided back into plain numbers here,
 * while batch basics and broker entries are copied in the scale they already have. The functions
 * keep no state and depend on no call order.
 */
#include "hostsim/services/HostRecordsOf.h"

#include <algorithm>
#include <cstring>

#include "hostsim/services/HostResults.h"

namespace hostsim {

namespace {

constexpr double kThousand = 1000;
constexpr double kHundredThousand = 100000;

// Divides as a double, so the fraction survives: 12345 thousandths gives 12.345, where integer
// division would give 12.
double Units(std::int64_t thousandths) {
    return static_cast<double>(thousandths) / kThousand;
}

}  // namespace

HostSnapshotRecord HostSnapshotOf(const SnapshotRecord& snapshot) {
    HostSnapshotRecord record{};
    record.StockID = snapshot.stockId;
    // An unknown stock returns here, before any figure is copied, so a caller must look at
    // RetErrCode before it reads the rest.
    if (!snapshot.known) {
        record.RetErrCode = HOST_CODE_NOT_FOUND;
        return record;
    }
    record.RetErrCode = HOST_OK;
    record.StockType = snapshot.stockType;
    record.NominalPrice = Units(snapshot.price);
    record.LastClose = Units(snapshot.lastClose);
    record.OpenPrice = Units(snapshot.open);
    record.UpdateTime = snapshot.updateTime;
    record.SuspendFlag = snapshot.suspended ? 1 : 0;
    record.ListingStatus = snapshot.listingStatus;
    record.ListingDate = snapshot.listingTime;
    record.Volume = snapshot.volume;
    record.Turnover = Units(snapshot.turnover);
    record.HighestPrice = Units(snapshot.high);
    record.LowestPrice = Units(snapshot.low);
    // Turnover rate, street ratio and premium count in hundred-thousandths, not thousandths: 2500
    // becomes 0.025.
    record.TurnoverRate = static_cast<float>(snapshot.turnoverRate / kHundredThousand);
    record.LotSize = snapshot.lotSize;

    // The equity figures are copied whatever this flag says; it tells the reader whether they
    // apply to the stock. WrtValid does the same for the warrant block.
    record.EqtValid = snapshot.equity ? 1 : 0;
    record.IssuedShares = static_cast<std::uint64_t>(snapshot.issuedShares);
    record.NetAssetValue = Units(snapshot.netAssetValue);
    record.NetProfit = Units(snapshot.netProfit);
    record.EarningPerShare = Units(snapshot.earningsPerShare);
    record.OutStandingShares = static_cast<std::uint64_t>(snapshot.outstandingShares);
    record.NetAssetPerShare = Units(snapshot.netAssetPerShare);
    record.EYRatio = Units(snapshot.earningsYieldRatio);
    record.PERatio = Units(snapshot.peRatio);
    record.PBRatio = Units(snapshot.pbRatio);

    record.WrtValid = snapshot.warrant ? 1 : 0;
    record.ConversionRatio = snapshot.conversionRatio;
    record.WrtType = snapshot.warrantType;
    record.StrikePrice = Units(snapshot.strikePrice);
    record.MaturityDate = snapshot.maturityTime;
    record.EndTradeDate = snapshot.lastTradeTime;
    record.OwnerStockID = snapshot.ownerId;
    record.RecoveryPrice = Units(snapshot.recoveryPrice);
    record.StreetVol = snapshot.streetVolume;
    record.IssueVol = snapshot.issueVolume;
    record.StreetRatio = static_cast<double>(snapshot.streetRatio) / kHundredThousand;
    record.Delta = Units(snapshot.delta);
    record.ImpliedVolatility = Units(snapshot.impliedVolatility);
    record.Premium = static_cast<double>(snapshot.premium) / kHundredThousand;
    return record;
}

HostBatchBasicRecord HostBatchBasicOf(const BatchBasicRecord& batch) {
    HostBatchBasicRecord record{};
    record.Open = batch.quote.open;
    record.LastClose = batch.quote.lastClose;
    record.CurPrice = batch.quote.price;
    record.High = batch.quote.high;
    record.Low = batch.quote.low;
    record.Amplitude = batch.amplitude;
    record.Volume = batch.quote.volume;
    record.Turnover = batch.quote.turnover;
    record.TradeState = batch.suspended ? 1 : 0;
    record.TurnoverRate = batch.turnoverRate;
    record.Time = batch.quote.time;
    record.ListTime = batch.listingTime;
    return record;
}

HostBrokerItem HostBrokerItemOf(const BrokerEntry& entry) {
    HostBrokerItem item{};
    item.Side = entry.askSide ? 1 : 0;
    item.BrokerID = entry.brokerId;
    item.BrokerPos = entry.position;
    // Copies at most one byte less than the buffer holds, so the zero from item{} stays as
    // terminator: a 10-byte name would fill 7 bytes of an 8-byte buffer. A longer name is cut
    // without notice.
    std::memcpy(item.BrokerName, entry.name.data(), std::min(entry.name.size(), sizeof(item.BrokerName) - 1));
    return item;
}

}  // namespace hostsim
