#pragma once
// One account of the simulated broker: its cash and the cash held for working buy orders, its holdings,
// today's orders and deals and the orders and deals of earlier days. The broker owns three of them and
// calls them with its lock held.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "hostsim/broker/BrokerRecords.h"
#include "hostsim/broker/Money.h"
#include "hostsim/broker/PriceSource.h"
#include "hostsim/broker/StableList.h"

namespace hostsim {

// The orders of one stock that may trade (numbered and in the market), each side by price, and what its
// sell orders hold of the holding. The places of a price's orders are kept in no particular order (fills
// sort what they collect), so listing and unlisting an order is one append or one swap with the last,
// without a tree node per order.
// A place among an account's orders or among the orders of one price. Four bytes, as the lookups by id keep
// them too: every byte of an order the broker keeps all day is a byte of fresh memory to map.
using OrderPlace = std::uint32_t;

struct StockBook {
    using Side = std::map<std::int64_t, std::vector<OrderPlace>>;  // price -> places of its orders
    Side buys;
    Side sells;
    std::int64_t sellHeld = 0;
};

// An order with what the broker keeps beside its record. The narrow members come last, so that a day of
// orders wastes no room on padding.
struct OrderEntry {
    BrokerOrder record;
    std::int64_t frozen = 0;  // cash held for the rest of a buy order
    // Where the account listed it, so that it can take it out again whatever changed since.
    StockBook* book = nullptr;
    std::int64_t listedPrice = 0;
    std::int64_t heldSellQty = 0;
    OrderPlace index = 0;     // its place among the account's orders
    OrderPlace listedAt = 0;  // its place among the orders of its price
    int lotSize = 1;
    int resumeStatus = 0;  // the status to return to once a request in processing is done
    bool listed = false;
};

struct Holding {
    std::wstring code;
    std::wstring name;
    std::int64_t qty = 0;
    std::int64_t costValue = 0;  // what the held shares cost
    bool costKnown = true;       // false for shares of unknown cost (no cost, profit or ratio then)
    std::int64_t openQty = 0;    // held when the day began
    std::int64_t openPrice = 0;  // the price of the day's start, for today's profit or loss
    std::int64_t todayBuyQty = 0;
    std::int64_t todayBuyValue = 0;
    std::int64_t todaySellQty = 0;
    std::int64_t todaySellValue = 0;
};

struct ContraBroker {
    int id = 0;
    SharedText name;
};

// The counterparty broker of a deal: one of a few for HK deals, none for US deals. Kept for the program's
// life, so deals share its name.
const ContraBroker& ContraBrokerOf(AccountKey account, std::int64_t dealId);

class BrokerAccount {
public:
    // Server order ids and deal ids are numbered on from the two bases.
    BrokerAccount(AccountKey key, std::int64_t cash, std::int64_t orderIdBase, std::int64_t dealIdBase);
    // Entries point into the account's books: it moves, it is not copied.
    BrokerAccount(const BrokerAccount&) = delete;
    BrokerAccount& operator=(const BrokerAccount&) = delete;
    BrokerAccount(BrokerAccount&&) = default;
    BrokerAccount& operator=(BrokerAccount&&) = default;

    AccountKey Key() const { return m_key; }
    // The market number of the stocks it trades (1 HK, 2 US).
    int MarketNumber() const { return m_key.market == TradeMarket::HK ? 1 : 2; }

    std::int64_t Cash() const { return m_cash; }
    std::int64_t Frozen() const { return m_frozen; }
    std::int64_t Available() const { return ClampedDifference(m_cash, m_frozen); }
    // Whether the buying power pays for qty shares at price, beyond held (what the order holds already).
    // Never for a cost past what 64 bits hold: no account has that much.
    bool CanPay(std::int64_t price, std::int64_t qty, std::int64_t held) const;
    // The held quantity of code less what its sell orders in the market (or on their way to it) hold.
    std::int64_t SellableQty(const std::wstring& code) const;

    std::int64_t NextOrderId() { return ++m_lastOrderId; }
    std::int64_t NextDealId() { return ++m_lastDealId; }

    // Today's orders keep their place (entries never move), so references stay valid. An order's status,
    // server order id, price and quantity are set through the account, which keeps its lookups and books.
    OrderEntry& AddOrder(OrderEntry entry);
    void SetStatus(OrderEntry& entry, int status);
    void SetOrderId(OrderEntry& entry, std::int64_t orderId);
    void SetPriceQty(OrderEntry& entry, std::int64_t price, std::int64_t qty);
    OrderEntry* FindOrder(std::int64_t orderId);
    const OrderEntry* FindOrder(std::int64_t orderId) const;
    OrderEntry* FindLocal(std::int64_t localId);
    const OrderEntry* FindLocal(std::int64_t localId) const;
    const StableList<OrderEntry>& Orders() const { return m_orders; }
    OrderEntry& OrderAt(std::size_t index) { return m_orders[index]; }
    // One book per stock that ever had an order today, empty ones included.
    const std::unordered_map<std::wstring, StockBook>& Books() const { return m_books; }
    const std::vector<BrokerDeal>& Deals() const { return m_deals; }
    // The deals of one order, in booking order.
    std::vector<BrokerDeal> DealsOf(std::int64_t orderId) const;
    // The places of one order's deals among Deals(), in booking order; valid until the next deal is booked.
    std::span<const std::size_t> DealIndexesOf(std::int64_t orderId) const;

    // Holds what the rest of a buy order costs at its price, more or less than the entry held before. The
    // broker holds only a rest CanPay allowed, or a smaller one.
    void HoldRest(OrderEntry& entry);
    // Gives back whatever the entry holds.
    void ReleaseCash(OrderEntry& entry);
    // Books a deal of qty at price: cash, holdings, the order's dealt quantity and value. Returns the deal.
    const BrokerDeal& BookDeal(OrderEntry& entry, std::int64_t price, std::int64_t qty, std::int64_t time);

    // A deal of the order with the next deal id (not booked).
    BrokerDeal NewDeal(const BrokerOrder& order, std::int64_t price, std::int64_t qty, std::int64_t time);

    Holding& AddHolding(Holding holding);
    void AddHistoryOrder(BrokerOrder order) { m_historyOrders.push_back(std::move(order)); }
    void AddHistoryDeal(BrokerDeal deal) { m_historyDeals.push_back(std::move(deal)); }
    const std::vector<BrokerOrder>& HistoryOrders() const { return m_historyOrders; }
    const std::vector<BrokerDeal>& HistoryDeals() const { return m_historyDeals; }

    AccountFigures Figures(const BrokerPriceSource& prices) const;
    std::vector<BrokerPosition> Positions(const BrokerPriceSource& prices) const;

private:
    Holding& HoldingOf(const BrokerOrder& order);
    // Puts the entry into its book as its record says, or takes it out as it was put in.
    void List(OrderEntry& entry);
    void Unlist(OrderEntry& entry);
    std::int64_t LastPrice(const BrokerPriceSource& prices, const Holding& holding) const;

    AccountKey m_key;
    std::int64_t m_cash;
    std::int64_t m_frozen = 0;
    std::int64_t m_lastOrderId;
    std::int64_t m_lastDealId;
    // Where an order of a given id sits among m_orders, plus 1 (0: none). Server order ids are numbered on
    // from the account's base and local ids from 1 across the accounts, both densely, so a vector of one
    // place per id does without a hash node per order.
    std::int64_t m_orderIdBase;
    std::vector<std::uint32_t> m_placeOfOrderId;  // [orderId - m_orderIdBase - 1]
    std::vector<std::uint32_t> m_placeOfLocalId;  // [localId - m_firstLocalId]
    std::int64_t m_firstLocalId = 0;
    StableList<OrderEntry> m_orders;
    std::unordered_map<std::wstring, StockBook> m_books;
    std::vector<BrokerDeal> m_deals;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> m_dealsByOrderId;
    std::vector<Holding> m_holdings;  // in the order they were opened
    std::vector<BrokerOrder> m_historyOrders;
    std::vector<BrokerDeal> m_historyDeals;
};

}  // namespace hostsim
