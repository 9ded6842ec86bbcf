#pragma once
// The broker's rules for orders, as tables: which action an order's status allows and the status it leads
// to, and what a price and a quantity must be. Pure functions; any thread.
#include <cstdint>

#include "hostsim/broker/BrokerRecords.h"
#include "hostsim/market/PriceStepLadder.h"

namespace hostsim {

enum class OrderAction { Change, Cancel, Disable, Enable, Delete };

// The action of a SetOrderStatus operation; false for an operation the broker does not have.
bool ActionOfStatusOp(int statusOp, OrderAction& action);

// 0 when the action may be taken in status, else the broker error that refuses it.
int ActionError(OrderAction action, int status);

// The status the order has after the action (its dealt quantity decides between waiting and part filled).
int StatusAfter(OrderAction action, const BrokerOrder& order);

// A working order's status for its dealt quantity.
int WorkingStatusOf(const BrokerOrder& order);

// 0 when price and qty are acceptable for a stock of that market and lot size, else the broker error.
int PriceQtyError(const PriceStepLadder& ladder, int market, int lotSize, std::int64_t price,
                  std::int64_t qty);

// The most an order fills in one deal: ten lots, at least 100 shares.
std::int64_t FillSliceOf(int lotSize);

}  // namespace hostsim
