#pragma once
// The simulated broker's codes in one place: order sides, order types, order statuses, the operations of
// SetOrderStatus, the request-result codes of a refusal at the call and the broker's error codes with their
// texts. The README's table of the broker is written from this file; the statuses agree with those the
// plug-in interprets (a change is refused at once in 0, 5, 6 and 7; final statuses 3, 7 (and 5, 6 in the
// US); the set-status shortcuts 0→6/7, 1→4, 3→7). Any thread.
#include <array>
#include <cstdint>

namespace hostsim {

enum BrokerOrderSide : int {
    BROKER_SIDE_BUY = 0,
    BROKER_SIDE_SELL = 1,
};

enum BrokerOrderType : int {
    BROKER_TYPE_LIMIT = 0,  // the only type this broker trades: a price on the step, fills at it or better
};

enum BrokerOrderStatus : int {
    BROKER_STATUS_PROCESSING = 0,  // a change or status request of the order is being processed
    BROKER_STATUS_WAITING = 1,     // working, nothing dealt yet (a new order starts here)
    BROKER_STATUS_PART_FILLED = 2,
    BROKER_STATUS_FILLED = 3,
    BROKER_STATUS_DISABLED = 4,  // kept but out of the market until enabled
    BROKER_STATUS_FAILED = 5,    // refused by the broker when placed; its ErrCode says why
    BROKER_STATUS_CANCELLED = 6,
    BROKER_STATUS_DELETED = 7,
};

// The status operations of SetOrderStatus (the US service knows only the cancel).
enum BrokerStatusOp : int {
    BROKER_OP_CANCEL = 0,
    BROKER_OP_DISABLE = 1,
    BROKER_OP_ENABLE = 2,
    BROKER_OP_DELETE = 3,
};

// Request-result codes of a request refused at the call (the *err of PlaceOrder, ChangeOrder, ...).
enum BrokerRefusal : int {
    BROKER_REFUSED_NO_CODE = 0,       // refused without a code (--refuse trade)
    BROKER_REFUSED_UNKNOWN_CODE = 3,  // the stock code is not one of the market's
    BROKER_REFUSED_BAD_PARAM = 9,     // unknown environment, order or status operation
};

// The broker's error codes, carried in answers (the HK callbacks read 16 bits, so they stay below 65536).
enum BrokerError : int {
    BROKER_OK = 0,
    BROKER_ERR_WRONG_PASSWORD = 1101,
    BROKER_ERR_ORDER_FILLED = 1202,
    BROKER_ERR_STATUS_FORBIDS = 1203,
    BROKER_ERR_QTY_BELOW_DEALT = 1204,
    BROKER_ERR_PRICE_OFF_STEP = 1205,
    BROKER_ERR_NO_BUYING_POWER = 1206,
    BROKER_ERR_NO_POSITION = 1207,
    BROKER_ERR_ORDER_TYPE = 1208,
    BROKER_ERR_ORDER_SIDE = 1209,
    BROKER_ERR_REJECTED = 1210,
    BROKER_ERR_NOT_A_LOT = 1211,
    BROKER_ERR_PROCESSING = 1212,
};

struct BrokerErrorEntry {
    int code;
    const wchar_t* text;
};

inline constexpr std::array<BrokerErrorEntry, 12> kBrokerErrors = {{
    {BROKER_ERR_WRONG_PASSWORD, L"交易密码错误"},
    {BROKER_ERR_ORDER_FILLED, L"订单已全部成交，不能修改或撤销"},
    {BROKER_ERR_STATUS_FORBIDS, L"订单当前状态不允许此操作"},
    {BROKER_ERR_QTY_BELOW_DEALT, L"数量必须大于已成交数量"},
    {BROKER_ERR_PRICE_OFF_STEP, L"价格不符合价位规则"},
    {BROKER_ERR_NO_BUYING_POWER, L"购买力不足"},
    {BROKER_ERR_NO_POSITION, L"可卖数量不足"},
    {BROKER_ERR_ORDER_TYPE, L"不支持的订单类型"},
    {BROKER_ERR_ORDER_SIDE, L"不支持的买卖方向"},
    {BROKER_ERR_REJECTED, L"订单被拒绝"},
    {BROKER_ERR_NOT_A_LOT, L"数量必须为每手股数的整数倍"},
    {BROKER_ERR_PROCESSING, L"订单正在处理中"},
}};

// The text of a broker error code; null for 0 and for codes the broker does not have.
const wchar_t* BrokerErrorText(std::int64_t code);

// Statuses in which an order is in the market and may fill.
inline bool IsWorkingStatus(int status) {
    return status == BROKER_STATUS_WAITING || status == BROKER_STATUS_PART_FILLED;
}

}  // namespace hostsim
