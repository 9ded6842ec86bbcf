/*
 * Decides what may be done to an order and which status follows, both from one table,
 * kActionRules. A status operation first becomes an action in ActionOfStatusOp; ActionError then
 * looks for the order's present status in that action's row, and StatusAfter reads the resulting
 * status from the same row. StatusAfter does not check the present status, so its answer means
 * something only once ActionError has given BROKER_OK. The price, quantity and slice rules stand
 * apart from the table.
 */
#include "hostsim/broker/OrderRules.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>

#include "hostsim/broker/BrokerCodes.h"

namespace hostsim {

namespace {

constexpr std::int64_t kSliceLots = 10;
constexpr std::int64_t kSliceMinShares = 100;

// Negative, so that neither marker can be taken for a real status, which run from 0 to 7.
constexpr int kKeepStatus = -1;     // the order's status stays (a disabled order stays disabled)
constexpr int kWorkingStatus = -2;  // waiting or part filled, by the dealt quantity

struct ActionRule {
    OrderAction action;
    std::initializer_list<int> from;
    int to;
};

const std::array<ActionRule, 5> kActionRules = {{
    {OrderAction::Change,
     {BROKER_STATUS_WAITING, BROKER_STATUS_PART_FILLED, BROKER_STATUS_DISABLED},
     kKeepStatus},
    {OrderAction::Cancel,
     {BROKER_STATUS_WAITING, BROKER_STATUS_PART_FILLED, BROKER_STATUS_DISABLED},
     BROKER_STATUS_CANCELLED},
    {OrderAction::Disable, {BROKER_STATUS_WAITING, BROKER_STATUS_PART_FILLED}, BROKER_STATUS_DISABLED},
    {OrderAction::Enable, {BROKER_STATUS_DISABLED}, kWorkingStatus},
    {OrderAction::Delete,
     {BROKER_STATUS_WAITING, BROKER_STATUS_PART_FILLED, BROKER_STATUS_DISABLED, BROKER_STATUS_FAILED,
      BROKER_STATUS_CANCELLED},
     BROKER_STATUS_DELETED},
}};

// The search result is dereferenced unchecked, so each OrderAction must have a row in the table.
const ActionRule& RuleOf(OrderAction action) {
    return *std::find_if(kActionRules.begin(), kActionRules.end(),
                         [action](const ActionRule& rule) { return rule.action == action; });
}

}  // namespace

bool ActionOfStatusOp(int statusOp, OrderAction& action) {
    switch (statusOp) {
        case BROKER_OP_CANCEL:
            action = OrderAction::Cancel;
            return true;
        case BROKER_OP_DISABLE:
            action = OrderAction::Disable;
            return true;
        case BROKER_OP_ENABLE:
            action = OrderAction::Enable;
            return true;
        case BROKER_OP_DELETE:
            action = OrderAction::Delete;
            return true;
        default:
            return false;
    }
}

int ActionError(OrderAction action, int status) {
    const ActionRule& rule = RuleOf(action);
    if (std::find(rule.from.begin(), rule.from.end(), status) != rule.from.end()) {
        return BROKER_OK;
    }
    // Filled stands in no row, so whatever the action, a filled order ends here.
    if (status == BROKER_STATUS_FILLED) {
        return BROKER_ERR_ORDER_FILLED;
    }
    return status == BROKER_STATUS_PROCESSING ? BROKER_ERR_PROCESSING : BROKER_ERR_STATUS_FORBIDS;
}

int WorkingStatusOf(const BrokerOrder& order) {
    return order.dealtQty > 0 ? BROKER_STATUS_PART_FILLED : BROKER_STATUS_WAITING;
}

int StatusAfter(OrderAction action, const BrokerOrder& order) {
    int to = RuleOf(action).to;
    if (to == kKeepStatus) {
        return order.status == BROKER_STATUS_DISABLED ? BROKER_STATUS_DISABLED : WorkingStatusOf(order);
    }
    return to == kWorkingStatus ? WorkingStatusOf(order) : to;
}

int PriceQtyError(const PriceStepLadder& ladder, int market, int lotSize, std::int64_t price,
                  std::int64_t qty) {
    // The range is checked before the cast to int below, which would turn a larger price into
    // another number.
    if (price <= 0 || price > std::numeric_limits<int>::max()) {
        return BROKER_ERR_PRICE_OFF_STEP;
    }
    int step = ladder.StepAt(market, static_cast<int>(price));
    // With a step of 50, 10050 passes and 10020 is refused.
    if (step <= 0 || price % step != 0) {
        return BROKER_ERR_PRICE_OFF_STEP;
    }
    if (qty <= 0 || lotSize <= 0 || qty % lotSize != 0) {
        return BROKER_ERR_NOT_A_LOT;
    }
    return BROKER_OK;
}

std::int64_t FillSliceOf(int lotSize) {
    // A lot of 5 gives 50, raised to 100; a lot of 500 gives 5000.
    return std::max<std::int64_t>(kSliceLots * lotSize, kSliceMinShares);
}

}  // namespace hostsim
