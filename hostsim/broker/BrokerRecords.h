#pragma once
// What the simulated broker keeps and hands out: accounts, orders, deals, positions, account figures and the
// log of the requests it received. Prices are thousandths of the currency unit, amounts thousandths too,
// times seconds since 1970. Plain values, copied out under the broker's lock; orders and deals share their
// texts.
#include <compare>
#include <cstdint>
#include <string>

#include "hostsim/broker/SharedText.h"

namespace hostsim {

enum class TradeMarket { HK, US };

// One of the broker's three accounts: HK real (env 0), HK simulated (env 1), US real (env 0).
struct AccountKey {
    TradeMarket market = TradeMarket::HK;
    int env = 0;

    auto operator<=>(const AccountKey&) const = default;
};

inline constexpr AccountKey kHKRealAccount{TradeMarket::HK, 0};
inline constexpr AccountKey kHKSimulatedAccount{TradeMarket::HK, 1};
inline constexpr AccountKey kUSRealAccount{TradeMarket::US, 0};

struct BrokerOrder {
    std::int64_t localId = 0;
    std::int64_t orderId = 0;  // the server order id; 0 until the server has numbered the order
    int type = 0;
    int side = 0;
    int status = 0;
    int errCode = 0;  // the broker error that failed the order, else 0
    SharedText code;
    SharedText name;
    std::int64_t price = 0;
    std::int64_t qty = 0;
    std::int64_t dealtQty = 0;
    std::int64_t dealtValue = 0;  // sum of price × qty of the order's deals
    std::int64_t submittedTime = 0;
    std::int64_t updatedTime = 0;

    // In currency units, as the host's records carry it; 0 before the first deal.
    double DealtAvgPrice() const {
        return dealtQty == 0 ? 0.0 : static_cast<double>(dealtValue) / static_cast<double>(dealtQty) / 1000.0;
    }
    bool operator==(const BrokerOrder&) const = default;
};

struct BrokerDeal {
    std::int64_t orderId = 0;
    std::int64_t dealId = 0;
    int side = 0;
    SharedText code;
    SharedText name;
    std::int64_t price = 0;
    std::int64_t qty = 0;
    std::int64_t time = 0;
    int contraBrokerId = 0;
    SharedText contraBrokerName;

    bool operator==(const BrokerDeal&) const = default;
};

// A position as the broker reports it, valued at the market's current price.
struct BrokerPosition {
    std::wstring code;
    std::wstring name;
    std::int64_t qty = 0;
    std::int64_t canSellQty = 0;  // qty less what working sell orders hold
    std::int64_t nominalPrice = 0;
    std::int64_t marketValue = 0;
    double costPrice = 0.0;  // currency units
    bool costPriceValid = false;
    std::int64_t plValue = 0;
    bool plValueValid = false;
    double plRatio = 0.0;  // 0.05 is a gain of 5 %
    bool plRatioValid = false;
    std::int64_t todayPLValue = 0;
    std::int64_t todayBuyQty = 0;
    std::int64_t todayBuyValue = 0;
    std::int64_t todaySellQty = 0;
    std::int64_t todaySellValue = 0;

    bool operator==(const BrokerPosition&) const = default;
};

// The ten account figures (the host record's pinyin names in the comments). This broker lends nothing, so
// the credit and margin figures stay 0.
struct AccountFigures {
    std::int64_t buyingPower = 0;   // Power: cash less frozen cash
    std::int64_t totalAssets = 0;   // ZCJZ: cash plus market value
    std::int64_t marketValue = 0;   // ZQSZ
    std::int64_t cash = 0;          // XJJY
    std::int64_t withdrawable = 0;  // KQXJ: cash less frozen cash
    std::int64_t frozen = 0;        // DJZJ: held for working buy orders
    std::int64_t marginCall = 0;    // ZSJE
    std::int64_t creditLimit = 0;   // ZGJDE
    std::int64_t creditUsed = 0;    // YYJDE
    std::int64_t stockMargin = 0;   // GPBZJ

    bool operator==(const AccountFigures&) const = default;
};

enum class BrokerRequestKind {
    Unlock,
    PlaceOrder,
    ChangeOrder,
    SetOrderStatus,
    QueryOrders,
    QueryDeals,
    QueryAccount,
    QueryPositions,
    QueryHisOrders,
    QueryHisDeals,
};

// One request as the broker received it, for tests; an unlock keeps only whether the password matched.
struct BrokerRequest {
    BrokerRequestKind kind = BrokerRequestKind::Unlock;
    AccountKey account;
    int cookie = 0;  // 0 when refused at the call
    bool refused = false;
    int refusal = 0;  // the request-result code of a refusal
    std::int64_t orderId = 0;
    int type = 0;
    int side = 0;
    int statusOp = 0;
    std::wstring code;
    std::int64_t price = 0;
    std::int64_t qty = 0;
    bool passwordMatched = false;
    std::wstring startText;  // the time or date range of a query, as given
    std::wstring endText;
};

}  // namespace hostsim
