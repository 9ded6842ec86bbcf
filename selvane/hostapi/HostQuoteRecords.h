/*
 * Fixes the memory layout in which quote data passes from the host to the plug-in. Field order,
 * widths and padding are the contract, so even a field that is not read has to keep its place.
 * Some records are filled in a buffer the caller passes, others arrive as arrays the host
 * provides, where a wrong record size would misplace every element after the first. Offsets named
 * below assume 8-byte alignment of 64-bit fields.
 */
#pragma once
// Records the host's quote services fill and the plug-in only reads. Prices are thousandths of the currency
// unit unless a field says otherwise; fields named Reserved are never read by the plug-in.
#include <cstddef>
#include <cstdint>

#include "platform/WinTypes.h"
#include "selvane/hostapi/HostConstants.h"

// IHostQuoteData::GetBasicPrice
struct HostBasicPriceRecord {
    // In thousandths, so 65300 means a price of 65.3.
    std::int32_t Open;
    std::int32_t LastClose;
    std::int32_t CurPrice;
    std::int32_t High;
    std::int32_t Low;
    // The sixth 32-bit field, which brings Volume to offset 24, a multiple of 8.
    std::int32_t Reserved;
    INT64 Volume;
    INT64 Turnover;
    std::int32_t Time;
    std::int32_t LotSize;
};

// One order-book level; IHostQuoteData::GetGearPrice fills ten of them.
struct HostGearRecord {
    // One record holds both sides at the same depth, so ten records give ten buy and ten sell
    // levels.
    std::int32_t BuyPrice;
    std::int32_t SellPrice;
    INT64 BuyVol;
    INT64 SellVol;
    std::int32_t BuyOrder;
    std::int32_t SellOrder;
};
inline constexpr int HOST_GEAR_COUNT = 10;

// IHostQuoteData::GetTickerList
struct HostTickerRecord {
    std::int32_t Price;
    std::int32_t Time;  // Unix seconds
    std::int32_t Direction;
    std::int32_t Reserved;
    INT64 Sequence;
    INT64 Volume;
    INT64 Turnover;
};

// IHostQuoteData::GetRTData (intraday data)
struct HostRTDataRecord {
    std::int32_t Status;  // 1 = valid
    std::int32_t Time;
    std::int32_t OpenedMins;
    std::int32_t CurPrice;
    std::int32_t LastClose;
    std::int32_t AvgPrice;
    INT64 Volume;
    INT64 Turnover;
};

// IHostQuoteData::GetKLData
struct HostKLDataRecord {
    std::int32_t Status;
    std::int32_t Reserved1;
    std::int32_t Time;
    std::int32_t Reserved2;
    // K-line prices are 64 bits wide. Copied into a 32-bit field like those of the basic record, a
    // price in thousandths would overflow above 2147483.647.
    INT64 Open;
    INT64 Close;
    INT64 High;
    INT64 Low;
    std::int32_t PERatio;
    std::int32_t TurnoverRate;
    INT64 Reserved3;
    INT64 Volume;
    INT64 Turnover;
};

// IHostQuoteData::GetHistoryKL and IQuoteInfoCallback::OnHisKLPointsResult
struct HostKLItem {
    std::int32_t Reserved1;
    // The validity field is at offset 4 here, while Status of HostKLDataRecord is at offset 0.
    // Both records take 80 bytes, so a mix-up of the two would not show in the array stride.
    std::int32_t DataValid;
    std::int32_t Time;
    std::int32_t Reserved2;
    INT64 Open;
    INT64 Close;
    INT64 High;
    INT64 Low;
    std::int32_t PERatio;
    std::int32_t TurnoverRate;
    std::int32_t ChangeRate;
    std::int32_t Reserved3;
    INT64 Volume;
    INT64 Turnover;
};

// IHostQuoteData::GetBatchBasic
struct HostBatchBasicRecord {
    std::int32_t Open;
    std::int32_t LastClose;
    std::int32_t CurPrice;
    std::int32_t High;
    std::int32_t Low;
    std::int32_t Amplitude;
    INT64 Volume;
    INT64 Turnover;
    // Here, at offset 40, the layout parts from that of HostBasicPriceRecord, which has Time in
    // this place.
    std::int32_t TradeState;  // 1 = suspended
    std::int32_t TurnoverRate;
    std::int32_t Time;
    std::int32_t ListTime;
};

// One stock of IQuoteInfoCallback::OnSnapshotResult. Doubles are prices and amounts in currency units.
struct HostSnapshotRecord {
    INT64 StockID;
    std::int32_t RetErrCode;
    std::int32_t StockType;
    INT64 Reserved1;
    // A price of 65.3 is held as 65.3 here but as 65300 in the integer records, so scale by 1000
    // before comparing or mixing the two.
    double NominalPrice;
    double LastClose;
    double OpenPrice;
    INT64 UpdateTime;
    INT64 SuspendFlag;
    INT64 ListingStatus;
    INT64 ListingDate;
    INT64 Volume;
    double Turnover;
    double HighestPrice;
    double LowestPrice;
    float TurnoverRate;
    std::int32_t LotSize;
    // A single byte at offset 120; seven bytes of padding follow, and IssuedShares starts at 128.
    std::uint8_t EqtValid;
    std::uint64_t IssuedShares;
    double NetAssetValue;
    double NetProfit;
    double EarningPerShare;
    std::uint64_t OutStandingShares;
    double NetAssetPerShare;
    double EYRatio;
    double PERatio;
    double PBRatio;
    // At offset 200, with three bytes of padding before ConversionRatio at 204 and four more
    // between WrtType and StrikePrice at 216.
    std::uint8_t WrtValid;
    std::int32_t ConversionRatio;
    std::int32_t WrtType;
    double StrikePrice;
    INT64 MaturityDate;
    INT64 EndTradeDate;
    INT64 OwnerStockID;
    // Spans offsets 248 to 320, where RecoveryPrice starts.
    std::uint8_t Reserved2[72];
    double RecoveryPrice;
    INT64 StreetVol;
    INT64 IssueVol;
    double WrtPriceExtra;
    double StreetRatio;
    double Delta;
    double ImpliedVolatility;
    double Premium;
};

// IHostQuoteData::GetBrokerQueue
struct HostBrokerItem {
    std::uint8_t Side;  // not 0 = ask side, 0 = bid side
    // Written-out padding that puts BrokerID at offset 4; the whole item takes 44 bytes.
    std::uint8_t Reserved[3];
    std::int32_t BrokerID;
    std::int32_t BrokerPos;
    char BrokerName[32];  // zero-terminated 8-bit text
};

// IHostQuoteData::GetGlobalState
struct HostGlobalStateRecord {
    std::uint8_t QuoteLogined;
    std::uint8_t TradeLogined;
    std::uint8_t Reserved[2];
    std::int32_t MarketHK;
    std::int32_t MarketHKFuture;
    std::int32_t MarketUS;
    std::int32_t MarketSH;
    std::int32_t MarketSZ;
    INT64 TimeStamp;
    std::int32_t Version1;
    std::int32_t Version2;
    // Ends at offset 44, but the record takes 48 bytes, as TimeStamp makes its size a multiple of
    // 8.
    std::int32_t Version3;
};

// IHostQuoteData::GetSubscribedList
struct HostSubscribedItem {
    INT64 StockID;
    std::int32_t StockSubType;
    std::int32_t Socket;
};

// IHostQuoteData::GetStockList (an array of pointers to these)
inline constexpr int HOST_STOCK_LIST_NAME_UNITS = 64;
inline constexpr int HOST_LIST_TIME_UNITS = 64;
struct HostStockListItem {
    INT64 StockID;
    std::int32_t LotSize;
    std::int32_t StockType;
    // The byte size follows wchar_t: 64 units are 256 bytes where it has four bytes and 128 where
    // it has two, so host and plug-in must agree on its width.
    wchar_t StockName[HOST_STOCK_LIST_NAME_UNITS];
    wchar_t StockCode[HOST_CODE_UNITS];
    std::int32_t StockChildType;
    std::int32_t Reserved;
    INT64 OwnerStockID;  // 0 when none
    // A text here, whereas ListTime of HostBatchBasicRecord is a 32-bit number.
    wchar_t ListTime[HOST_LIST_TIME_UNITS];
};

// IHostQuoteData::GetExRightInfo. Ratios are pairs of unsigned values (second / first); the byte offsets
// are fixed, so the static_asserts below guard them.
struct HostExRightItem {
    INT64 StockID;
    std::uint32_t ExDivDate;  // yyyymmdd
    std::uint32_t Reserved1;
    // With 2 here and 3 in SplitErt the ratio is 3 / 2 = 1.5; dividing them as integers would give
    // 1, so convert to double first.
    std::uint32_t SplitBase;
    std::uint32_t SplitErt;
    std::uint8_t Reserved2[8];
    std::uint32_t PerShareDivBase;
    std::uint32_t PerShareDivErt;
    std::uint32_t AllotmentBase;
    std::uint32_t AllotmentErt;
    double AllotmentPrice;
    std::uint32_t PerShareTransBase;
    std::uint32_t PerShareTransErt;
    std::uint32_t StkSpoBase;
    std::uint32_t StkSpoErt;
    double StkSpoPrice;
    // Not the first half of a pair like the fields above: a reserved field follows, which brings
    // PerCashDiv to offset 88.
    std::uint32_t CashDivDivisor;
    std::uint32_t Reserved3;
    double PerCashDiv;
    double ForwardAdjFactorA;
    double ForwardAdjFactorB;
    double BackwardAdjFactorA;
    double BackwardAdjFactorB;
};
// A moved or resized field stops the build here instead of yielding wrong values at run time.
// Fields of equal size between the checked offsets, such as ForwardAdjFactorA and
// ForwardAdjFactorB, must be kept in order by hand.
static_assert(offsetof(HostExRightItem, SplitBase) == 16 && offsetof(HostExRightItem, SplitErt) == 20);
static_assert(offsetof(HostExRightItem, PerShareDivBase) == 32 &&
              offsetof(HostExRightItem, AllotmentBase) == 40);
static_assert(offsetof(HostExRightItem, AllotmentPrice) == 48 &&
              offsetof(HostExRightItem, PerShareTransBase) == 56);
static_assert(offsetof(HostExRightItem, StkSpoBase) == 64 && offsetof(HostExRightItem, StkSpoPrice) == 72);
static_assert(offsetof(HostExRightItem, CashDivDivisor) == 80 && offsetof(HostExRightItem, PerCashDiv) == 88);
// The last double starts at 120 and ends at 128, so the items of an array follow each other
// without tail padding.
static_assert(offsetof(HostExRightItem, BackwardAdjFactorB) == 120 && sizeof(HostExRightItem) == 128);
