/*
 * Keeps one account's cash, holdings, orders and deals in step with each other. An added order is
 * stored for good, findable by its ids and entered in its stock's book, and a later change of
 * status, id, price, quantity or dealt amount takes it out of the book, edits the record and
 * enters it again. Booking a deal moves cash and shares, updates the order and files the deal
 * under the server order id. Cash held for buys is tracked apart from the books, so callers adjust
 * it themselves after a change of status, price or quantity. Figures and positions are worked out
 * from this state and current prices at each read.
 */
#include "hostsim/broker/BrokerAccount.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "hostsim/broker/BrokerCodes.h"

namespace hostsim {

namespace {

// Statuses whose rest still counts against the account: in the market, disabled or being processed.
bool HoldsItsRest(int status) {
    return IsWorkingStatus(status) || status == BROKER_STATUS_DISABLED || status == BROKER_STATUS_PROCESSING;
}

// Holds plain pointers so that the table can be a compile-time constant; KeptContraBrokers turns
// the names into shared texts.
struct ContraBrokerName {
    int id;
    const wchar_t* name;
};

constexpr std::array<ContraBrokerName, 4> kContraBrokers = {{
    {1021, L"东港证券"},
    {2187, L"维港经纪"},
    {3356, L"九龙证券"},
    {4410, L"太平山经纪"},
}};

// The counterparties with their names kept, made on first use.
const std::array<ContraBroker, kContraBrokers.size()>& KeptContraBrokers() {
    static const std::array<ContraBroker, kContraBrokers.size()> kept = [] {
        std::array<ContraBroker, kContraBrokers.size()> made;
        for (std::size_t i = 0; i < kContraBrokers.size(); ++i) {
            made[i] = {kContraBrokers[i].id, SharedText::Of(kContraBrokers[i].name)};
        }
        return made;
    }();
    return kept;
}

}  // namespace

// The deal id picks the broker by its remainder, so consecutive HK deals go round the table: deal
// 4002 leaves 2 of 4 and gets the entry with id 3356. The remainder is used as an index, so dealId
// must not be negative.
const ContraBroker& ContraBrokerOf(AccountKey account, std::int64_t dealId) {
    static const ContraBroker kNone;
    if (account.market != TradeMarket::HK) {
        return kNone;
    }
    return KeptContraBrokers()[static_cast<std::size_t>(dealId %
                                                        static_cast<std::int64_t>(kContraBrokers.size()))];
}

// Each base counts as the last id already used, so the first order gets orderIdBase + 1.
// m_orderIdBase stays fixed as the origin of the id lookup while m_lastOrderId moves on.
BrokerAccount::BrokerAccount(AccountKey key, std::int64_t cash, std::int64_t orderIdBase,
                             std::int64_t dealIdBase)
    : m_key(key),
      m_cash(cash),
      m_lastOrderId(orderIdBase),
      m_lastDealId(dealIdBase),
      m_orderIdBase(orderIdBase) {}

namespace {

// Records place + 1 for id at slot of places, growing it as needed; false for an id below first.
bool NotePlace(std::vector<std::uint32_t>& places, std::int64_t first, std::int64_t id, std::size_t place) {
    if (id < first) {
        return false;
    }
    const auto slot = static_cast<std::size_t>(id - first);
    // Ids skipped on the way get 0, which PlaceOf reads as no order. With first 101, noting place
    // 0 for id 103 grows an empty vector to three slots and stores 1 in the last. The vector grows
    // with the distance from first, so ids must be dense.
    if (slot >= places.size()) {
        places.resize(slot + 1, 0);
    }
    places[slot] = static_cast<std::uint32_t>(place + 1);
    return true;
}

// The place recorded for id, or nothing.
std::optional<std::size_t> PlaceOf(const std::vector<std::uint32_t>& places, std::int64_t first,
                                   std::int64_t id) {
    // The test against first comes before the cast, as a negative difference would turn into a
    // huge unsigned number.
    if (id < first || static_cast<std::uint64_t>(id - first) >= places.size()) {
        return std::nullopt;
    }
    const std::uint32_t place = places[static_cast<std::size_t>(id - first)];
    return place == 0 ? std::nullopt : std::optional<std::size_t>(place - 1);
}

}  // namespace

// A code not held counts as 0. With 1000 held and sell orders whose rests are 400 and 300, 300
// remain. The result falls below zero when sell orders hold more than the holding, which Positions
// cuts off at 0.
std::int64_t BrokerAccount::SellableQty(const std::wstring& code) const {
    auto holding = std::find_if(m_holdings.begin(), m_holdings.end(),
                                [&](const Holding& held) { return held.code == code; });
    std::int64_t sellable = holding == m_holdings.end() ? 0 : holding->qty;
    auto book = m_books.find(code);
    return book == m_books.end() ? sellable : sellable - book->second.sellHeld;
}

OrderEntry& BrokerAccount::AddOrder(OrderEntry entry) {
    entry.index = static_cast<OrderPlace>(m_orders.size());
    // Elements of an unordered_map stay where they are when it rehashes, so the pointer remains
    // good as more stocks get books.
    entry.book = &m_books[entry.record.code];
    // Whatever the passed entry carried is cleared, otherwise the first Unlist would take out
    // something List never put in.
    entry.listed = false;
    entry.heldSellQty = 0;
    OrderEntry& added = m_orders.push_back(std::move(entry));
    if (added.record.localId > 0) {
        // Local ids run across all accounts, so this account's lookup starts at the first one it
        // sees instead of at 1. Later orders must have higher local ids; NotePlace turns down a
        // lower one and FindLocal would not find it.
        if (m_placeOfLocalId.empty()) {
            m_firstLocalId = added.record.localId;
        }
        NotePlace(m_placeOfLocalId, m_firstLocalId, added.record.localId, added.index);
    }
    if (added.record.orderId != 0) {
        NotePlace(m_placeOfOrderId, m_orderIdBase + 1, added.record.orderId, added.index);
    }
    List(added);
    return added;
}

// The two parts have different conditions: a sell holds shares even before it has a server order
// id, while only a numbered, working order is listed by price. A sell of 1000 with 400 dealt holds
// 600. What was entered is remembered in the entry for Unlist.
void BrokerAccount::List(OrderEntry& entry) {
    const BrokerOrder& order = entry.record;
    StockBook& book = *entry.book;
    bool sell = order.side != BROKER_SIDE_BUY;
    if (sell && HoldsItsRest(order.status)) {
        entry.heldSellQty = order.qty - order.dealtQty;
        book.sellHeld += entry.heldSellQty;
    }
    if (order.orderId != 0 && IsWorkingStatus(order.status)) {
        std::vector<OrderPlace>& level = (sell ? book.sells : book.buys)[order.price];
        entry.listed = true;
        entry.listedPrice = order.price;
        entry.listedAt = static_cast<OrderPlace>(level.size());
        level.push_back(entry.index);
    }
}

// Goes by the remembered price, slot and quantity, not by the record's present ones, but still
// reads the side, which must not change while listed. A second call in a row changes nothing.
void BrokerAccount::Unlist(OrderEntry& entry) {
    StockBook& book = *entry.book;
    bool sell = entry.record.side != BROKER_SIDE_BUY;
    book.sellHeld -= entry.heldSellQty;
    entry.heldSellQty = 0;
    if (entry.listed) {
        StockBook::Side& side = sell ? book.sells : book.buys;
        const auto level = side.find(entry.listedPrice);
        std::vector<OrderPlace>& places = level->second;
        // The last order fills the gap: taking slot 0 out of places 4, 7, 9 leaves 9, 7, and order
        // 9 must learn its new slot or its own removal would hit the wrong one.
        const OrderPlace last = places.back();
        places[entry.listedAt] = last;
        m_orders[last].listedAt = entry.listedAt;
        places.pop_back();
        if (places.empty()) {
            side.erase(level);
        }
        entry.listed = false;
    }
}

// The status decides both whether shares are held and whether the order is listed, hence the way
// out and in again. Held cash is left alone.
void BrokerAccount::SetStatus(OrderEntry& entry, int status) {
    Unlist(entry);
    entry.record.status = status;
    List(entry);
}

// A working order enters the price lists here, since List passes over orders whose id is 0.
void BrokerAccount::SetOrderId(OrderEntry& entry, std::int64_t orderId) {
    Unlist(entry);
    entry.record.orderId = orderId;
    if (orderId != 0) {
        NotePlace(m_placeOfOrderId, m_orderIdBase + 1, orderId, entry.index);
    }
    List(entry);
}

// A buy order's held cash still matches the old price and quantity until HoldRest is called.
void BrokerAccount::SetPriceQty(OrderEntry& entry, std::int64_t price, std::int64_t qty) {
    Unlist(entry);
    entry.record.price = price;
    entry.record.qty = qty;
    List(entry);
}

OrderEntry* BrokerAccount::FindOrder(std::int64_t orderId) {
    return const_cast<OrderEntry*>(std::as_const(*this).FindOrder(orderId));
}

const OrderEntry* BrokerAccount::FindOrder(std::int64_t orderId) const {
    std::optional<std::size_t> place = PlaceOf(m_placeOfOrderId, m_orderIdBase + 1, orderId);
    return place ? &m_orders[*place] : nullptr;
}

OrderEntry* BrokerAccount::FindLocal(std::int64_t localId) {
    return const_cast<OrderEntry*>(std::as_const(*this).FindLocal(localId));
}

const OrderEntry* BrokerAccount::FindLocal(std::int64_t localId) const {
    std::optional<std::size_t> place = localId > 0 && !m_placeOfLocalId.empty()
                                           ? PlaceOf(m_placeOfLocalId, m_firstLocalId, localId)
                                           : std::nullopt;
    return place ? &m_orders[*place] : nullptr;
}

// Adding held back keeps a changed order from competing with its own hold. With 40000 available
// and 20000 held by the order, 5000 shares at 12 pass and at 13 do not.
bool BrokerAccount::CanPay(std::int64_t price, std::int64_t qty, std::int64_t held) const {
    const std::optional<std::int64_t> cost = CheckedProduct(price, qty);
    return cost.has_value() && *cost <= ClampedSum(Available(), held);
}

// Only the difference goes to the account's total, so repeating the call changes nothing. An order
// of 1000 at 50 with 400 dealt needs 30000; if it held 50000, the total drops by 20000. The side
// is not checked here, so callers must pass buy orders only.
void BrokerAccount::HoldRest(OrderEntry& entry) {
    const BrokerOrder& order = entry.record;
    const std::int64_t rest = ClampedProduct(order.price, ClampedDifference(order.qty, order.dealtQty));
    m_frozen = ClampedSum(m_frozen, ClampedDifference(rest, entry.frozen));
    entry.frozen = rest;
}

void BrokerAccount::ReleaseCash(OrderEntry& entry) {
    m_frozen = ClampedDifference(m_frozen, entry.frozen);
    entry.frozen = 0;
}

// A sold-out holding stays in the list with quantity 0, so today's sales still show in Positions
// and a new purchase continues it. The reference holds only until another holding is added.
Holding& BrokerAccount::HoldingOf(const BrokerOrder& order) {
    auto found = std::find_if(m_holdings.begin(), m_holdings.end(),
                              [&](const Holding& held) { return held.code == order.code; });
    if (found != m_holdings.end()) {
        return *found;
    }
    Holding opened;
    opened.code = order.code;
    opened.name = order.name;
    return AddHolding(std::move(opened));
}

// The order must have its server order id by now, because its deals are filed under it.
const BrokerDeal& BrokerAccount::BookDeal(OrderEntry& entry, std::int64_t price, std::int64_t qty,
                                          std::int64_t time) {
    BrokerOrder& order = entry.record;
    Holding& holding = HoldingOf(order);
    const std::int64_t value = ClampedProduct(price, qty);
    if (order.side == BROKER_SIDE_BUY) {
        m_cash = ClampedDifference(m_cash, value);
        holding.qty = ClampedSum(holding.qty, qty);
        holding.costValue = ClampedSum(holding.costValue, value);
        holding.todayBuyQty = ClampedSum(holding.todayBuyQty, qty);
        holding.todayBuyValue = ClampedSum(holding.todayBuyValue, value);
    } else {
        // The rest keeps its average cost.
        holding.costValue =
            ClampedDifference(holding.costValue, ClampedShare(holding.costValue, qty, holding.qty));
        // Lowered after the cost, whose share is measured against the quantity before the sale:
        // selling 100 of 300 shares that cost 3000000 leaves a cost of 2000000.
        holding.qty = ClampedDifference(holding.qty, qty);
        m_cash = ClampedSum(m_cash, value);
        holding.todaySellQty = ClampedSum(holding.todaySellQty, qty);
        holding.todaySellValue = ClampedSum(holding.todaySellValue, value);
    }
    // The dealt quantity changes what a sell holds, so it is edited outside the book. The status
    // is untouched: even a fully dealt order stays listed until SetStatus gives it one that is not
    // working.
    Unlist(entry);
    order.dealtQty = ClampedSum(order.dealtQty, qty);
    order.dealtValue = ClampedSum(order.dealtValue, value);
    order.updatedTime = time;
    List(entry);
    // For 100 shares bought at 48 on an order priced 50, cash falls by 4800 and the hold by 5000,
    // so 200 become available again.
    if (order.side == BROKER_SIDE_BUY) {
        // The order held its own price for each share; the deal may have cost less.
        HoldRest(entry);
    }

    // The size before the append is the index the new deal is about to get, so this line must come
    // first.
    m_dealsByOrderId[order.orderId].push_back(m_deals.size());
    m_deals.push_back(NewDeal(order, price, qty, time));
    return m_deals.back();
}

std::vector<BrokerDeal> BrokerAccount::DealsOf(std::int64_t orderId) const {
    std::span<const std::size_t> indexes = DealIndexesOf(orderId);
    std::vector<BrokerDeal> deals;
    deals.reserve(indexes.size());
    for (std::size_t index : indexes) {
        deals.push_back(m_deals[index]);
    }
    return deals;
}

// An order without deals and an unknown id both give an empty span.
std::span<const std::size_t> BrokerAccount::DealIndexesOf(std::int64_t orderId) const {
    auto found = m_dealsByOrderId.find(orderId);
    return found == m_dealsByOrderId.end() ? std::span<const std::size_t>{} : std::span(found->second);
}

// Each call uses up a deal id, whether or not the deal is booked afterwards, and that id also
// chooses the counterparty.
BrokerDeal BrokerAccount::NewDeal(const BrokerOrder& order, std::int64_t price, std::int64_t qty,
                                  std::int64_t time) {
    BrokerDeal deal;
    deal.orderId = order.orderId;
    deal.dealId = NextDealId();
    deal.side = order.side;
    deal.code = order.code;
    deal.name = order.name;
    deal.price = price;
    deal.qty = qty;
    deal.time = time;
    const ContraBroker& contra = ContraBrokerOf(m_key, deal.dealId);
    deal.contraBrokerId = contra.id;
    deal.contraBrokerName = contra.name;
    return deal;
}

// The code must not be held yet: lookups stop at the first match, while Figures would count both
// entries.
Holding& BrokerAccount::AddHolding(Holding holding) {
    m_holdings.push_back(std::move(holding));
    return m_holdings.back();
}

// Without a quote the day's opening price stands in, which is 0 for a holding opened by a deal
// today.
std::int64_t BrokerAccount::LastPrice(const BrokerPriceSource& prices, const Holding& holding) const {
    std::optional<MarketQuote> quote = prices.QuoteOf(MarketNumber(), holding.code);
    return quote ? quote->last : holding.openPrice;
}

AccountFigures BrokerAccount::Figures(const BrokerPriceSource& prices) const {
    AccountFigures figures;
    for (const Holding& holding : m_holdings) {
        figures.marketValue =
            ClampedSum(figures.marketValue, ClampedProduct(holding.qty, LastPrice(prices, holding)));
    }
    figures.cash = m_cash;
    figures.frozen = m_frozen;
    figures.buyingPower = Available();
    figures.withdrawable = Available();
    // Counts all cash, the held part included, since it belongs to the account until a deal spends
    // it.
    figures.totalAssets = ClampedSum(m_cash, figures.marketValue);
    return figures;
}

std::vector<BrokerPosition> BrokerAccount::Positions(const BrokerPriceSource& prices) const {
    std::vector<BrokerPosition> positions;
    for (const Holding& holding : m_holdings) {
        BrokerPosition position;
        position.code = holding.code;
        position.name = holding.name;
        position.qty = holding.qty;
        position.canSellQty = std::max<std::int64_t>(SellableQty(holding.code), 0);
        position.nominalPrice = LastPrice(prices, holding);
        position.marketValue = ClampedProduct(holding.qty, position.nominalPrice);
        // The three flags differ for a sold-out holding: no cost per share, as that would divide
        // by zero, but still a profit value. The ratio needs a cost above zero.
        position.costPriceValid = holding.costKnown && holding.qty > 0;
        position.plValueValid = holding.costKnown;
        position.plRatioValid = holding.costKnown && holding.costValue > 0;
        if (position.costPriceValid) {
            // Only the cost price is scaled down by 1000; the other prices and values stay in the
            // integer unit. A cost of 2000000 for 200 shares gives 10.0.
            position.costPrice =
                static_cast<double>(holding.costValue) / static_cast<double>(holding.qty) / 1000.0;
        }
        if (position.plValueValid) {
            position.plValue = ClampedDifference(position.marketValue, holding.costValue);
        }
        if (position.plRatioValid) {
            position.plRatio = static_cast<double>(position.plValue) / static_cast<double>(holding.costValue);
        }
        // Needs no cost, so it is filled even when costKnown is false. With 100 shares opened at
        // 50, 100 bought at 52, 50 sold at 55 and a last price of 54, it is 8100 - 5000 - 5200 +
        // 2750 = 650.
        const std::int64_t opened = ClampedProduct(holding.openQty, holding.openPrice);
        position.todayPLValue = ClampedSum(
            ClampedDifference(ClampedDifference(position.marketValue, opened), holding.todayBuyValue),
            holding.todaySellValue);
        position.todayBuyQty = holding.todayBuyQty;
        position.todayBuyValue = holding.todayBuyValue;
        position.todaySellQty = holding.todaySellQty;
        position.todaySellValue = holding.todaySellValue;
        positions.push_back(std::move(position));
    }
    return positions;
}

}  // namespace hostsim
