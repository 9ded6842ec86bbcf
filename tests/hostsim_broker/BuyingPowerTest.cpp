// The buying-power check of placements and changes of buys, at its edge and for quantities whose cost does
// not fit in 64 bits: refused with 1206 whatever the numbers, and nothing held for them.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "BrokerFixture.h"

namespace brokertest {
namespace {

constexpr std::int64_t kUsBelowBid = kUsBid - 1000;  // a US buy price that does not reach the ask
constexpr std::int64_t kHkBelowBid = kBid - 2000;

// Where a buy meets the check: a placement, or a change of a waiting buy of one lot at the same price (its
// held cash counts toward what the change may use).
struct BuyPlace {
    const char* name;
    AccountKey account;
    const wchar_t* code;
    std::int64_t price;
    bool change;
};

const BuyPlace kBuyPlaces[] = {
    {"an HK placement", kHKRealAccount, L"00700", kHkBelowBid, false},
    {"a US placement", kUSRealAccount, L"QLTX", kUsBelowBid, false},
    {"an HK change", kHKRealAccount, L"00700", kHkBelowBid, true},
    {"a US change", kUSRealAccount, L"QLTX", kUsBelowBid, true},
};

// A quantity of whole lots made from the price, the lot and the cash the buy may use.
struct BuyQuantity {
    const char* name;
    std::int64_t (*qty)(std::int64_t price, std::int64_t lot, std::int64_t power);
    int err;
};

std::int64_t AllThePowerPays(std::int64_t price, std::int64_t lot, std::int64_t power) {
    return power / (price * lot) * lot;
}

const BuyQuantity kBuyQuantities[] = {
    {"as many lots as the buying power pays for", AllThePowerPays, BROKER_OK},
    {"one lot more",
     [](std::int64_t price, std::int64_t lot, std::int64_t power) {
         return AllThePowerPays(price, lot, power) + lot;
     },
     BROKER_ERR_NO_BUYING_POWER},
    {"the most lots a quantity holds, far past 64 bits of cost",
     [](std::int64_t, std::int64_t lot, std::int64_t) {
         return std::numeric_limits<std::int64_t>::max() / lot * lot;
     },
     BROKER_ERR_NO_BUYING_POWER},
    // Taken modulo 2^64, its cost would be less than one lot's.
    {"the fewest lots whose cost passes 2^64",
     [](std::int64_t price, std::int64_t lot, std::int64_t) {
         return lot *
                static_cast<std::int64_t>(
                    std::numeric_limits<std::uint64_t>::max() / static_cast<std::uint64_t>(price * lot) + 1);
     },
     BROKER_ERR_NO_BUYING_POWER},
};

TEST(BrokerBuyingPower, ABuyBeyondTheBuyingPowerIsRefusedWhateverItsCostAndHoldsNothing) {
    for (const BuyPlace& place : kBuyPlaces) {
        for (const BuyQuantity& quantity : kBuyQuantities) {
            SCOPED_TRACE(std::string(place.name) + ", " + quantity.name);
            BrokerFixture f;
            const std::int64_t lot =
                f.universe.FindByCode(place.account.market == TradeMarket::HK ? 1 : 2, place.code)->lotSize;
            std::int64_t orderId = 0;
            std::int64_t held = 0;
            if (place.change) {
                f.Buy(place.price, lot, place.account);
                f.Settle();
                orderId = f.Last(place.account).orderId;
                held = place.price * lot;
                f.listener.heard.clear();
            }
            const AccountFigures before = f.broker->Figures(place.account);
            ASSERT_EQ(before.frozen, held);
            const std::int64_t qty = quantity.qty(place.price, lot, before.buyingPower + held);
            if (place.change) {
                ASSERT_TRUE(f.broker->ChangeOrder(place.account, orderId, place.price, qty).accepted);
            } else {
                ASSERT_TRUE(f.Buy(place.price, qty, place.account).accepted);
            }
            f.Settle();
            const auto answers = f.listener.Of(place.change ? "change" : "place");
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(answers[0].err, quantity.err);
            EXPECT_EQ(answers[0].result, quantity.err == BROKER_OK ? 0 : -1);
            const AccountFigures after = f.broker->Figures(place.account);
            const BrokerOrder last = f.Last(place.account);
            if (quantity.err != BROKER_OK) {
                EXPECT_EQ(after, before) << "cash, held cash and buying power as they were";
                EXPECT_EQ(last.qty, place.change ? lot : qty);
                EXPECT_EQ(last.status, place.change ? BROKER_STATUS_WAITING : BROKER_STATUS_FAILED);
                continue;
            }
            EXPECT_EQ(last.qty, qty);
            EXPECT_EQ(last.status, BROKER_STATUS_WAITING);
            EXPECT_EQ(after.frozen, place.price * qty);
            EXPECT_EQ(after.cash, before.cash);
            EXPECT_EQ(after.buyingPower, before.buyingPower + held - place.price * qty);
            EXPECT_GE(after.buyingPower, 0);
            EXPECT_LT(after.buyingPower, place.price * lot) << "not a lot more is left to buy";
        }
    }
}

}  // namespace
}  // namespace brokertest
